#pragma once
// The monospaced font the printouts and the screen pictures are drawn in,
// found through fontconfig.

#include <cairo.h>

namespace zpa {

// A new face of the font (DejaVu Sans Mono) in the weight and slant asked
// for; cairo's own monospace face when fontconfig finds nothing. The caller
// destroys it (cairo_font_face_destroy).
cairo_font_face_t* openMonospaceFace(bool bold, bool italic);

}  // namespace zpa
