#pragma once

#include <cstdint>

namespace sorvan {

/// Where one user's video is drawn. The engine passes all of it on to the media library, which gives it its meaning.
struct VideoCanvas {
  /// The window's handle.
  void* view = nullptr;
  /// How the picture is fitted to the window.
  int renderMode = 0;
  /// Whose video it is; 0 is the local user.
  uint32_t uid = 0;
  /// A value of the application's own that goes with the view.
  void* priv = nullptr;
};

}  // namespace sorvan
