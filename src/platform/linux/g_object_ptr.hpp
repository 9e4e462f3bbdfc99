#pragma once
// A GObject kept by a C++ object, released with it. Locals use GLib's own g_autoptr.

#include <glib-object.h>

#include <memory>

namespace tarnwick::platform {

template <class T>
struct GObjectRelease {
  void operator()(T* object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease<T>>;

}  // namespace tarnwick::platform
