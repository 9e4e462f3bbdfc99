/*
 * Shows a folder chooser and returns without waiting for the user; the callback runs later from
 * the response handler on the GTK loop, or inside the call itself when no chooser could be made.
 */
#include <gtk/gtk.h>

#include "platform/folder_picker.hpp"

namespace tarnwick::platform {

void pick_folder(void* parent, std::function<void(FolderPick)> done) {
  // The native chooser goes through the desktop portal where there is one, and runs
  // without blocking the loop.
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, parent ? GTK_WINDOW(parent) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  if (!chooser) {
    done(FolderPick{false, std::nullopt, "the folder picker cannot be shown"});
    return;
  }
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), FALSE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The callback must outlive this call, so it moves to the heap, and the response handler deletes
  // it after its single use.
  auto* heap = new std::function<void(FolderPick)>(std::move(done));
  g_signal_connect(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* callback = static_cast<std::function<void(FolderPick)>*>(data);
        FolderPick pick;
        if (response == GTK_RESPONSE_ACCEPT) {
          // Null when the chosen folder has no local path; the pick then carries no path either.
          g_autofree char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
          if (path) pick.path = path;
        }
        (*callback)(std::move(pick));
        delete callback;
        g_object_unref(dialog);
      }),
      heap);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace tarnwick::platform
