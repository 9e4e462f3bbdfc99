/*
 * Shows the system's folder dialog from a task on the UI loop and passes the outcome to a
 * callback. The task blocks in show_picker until the user is done, then calls the callback on that
 * same thread, where COM must already be initialised.
 */
#include <windows.h>
#include <shobjidl.h>

#include "platform/folder_picker.hpp"
#include "platform/ui_loop.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

FolderPick show_picker(HWND parent) {
  FolderPick pick;
  IFileOpenDialog* dialog = nullptr;
  HRESULT hr =
      CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
  if (FAILED(hr)) {
    pick.shown = false;
    pick.error =
        "cannot create the folder picker: " + win32::describe_error(static_cast<DWORD>(hr));
    return pick;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options rather than replacing them; FOS_FORCEFILESYSTEM keeps
  // out shell items without a file system path.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  hr = dialog->Show(parent);
  // Cancelling arrives as a failure code, so it is told apart before the general failure test.
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
    dialog->Release();
    return pick;  // shown, nothing chosen
  }
  if (FAILED(hr)) {
    dialog->Release();
    pick.shown = false;
    pick.error = "cannot show the folder picker: " + win32::describe_error(static_cast<DWORD>(hr));
    return pick;
  }
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->GetResult(&item))) {
    wchar_t* path = nullptr;
    // The caller owns the returned string and frees it with CoTaskMemFree once it is copied.
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      pick.path = win32::narrow_lossy(path);
      CoTaskMemFree(path);
    }
    item->Release();
  }
  dialog->Release();
  return pick;
}

}  // namespace

void pick_folder(void* parent, std::function<void(FolderPick)> done) {
  // The dialog runs its own modal loop, which keeps the window painting; started from a
  // posted task so the caller returns first.
  post_to_ui([parent, done = std::move(done)] { done(show_picker(static_cast<HWND>(parent))); });
}

}  // namespace tarnwick::platform
