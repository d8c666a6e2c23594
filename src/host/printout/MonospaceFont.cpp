#include "host/printout/MonospaceFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

namespace zpa {

namespace {

constexpr const char* FONT_FAMILY = "DejaVu Sans Mono";

}  // namespace

cairo_font_face_t* openMonospaceFace(bool bold, bool italic) {
  FcPattern* wanted = FcPatternCreate();
  FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(FONT_FAMILY));
  FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(wanted, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  cairo_font_face_t* face =
      found ? cairo_ft_font_face_create_for_pattern(found)
            : cairo_toy_font_face_create("monospace",
                                         italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  if (found) FcPatternDestroy(found);
  return face;
}

}  // namespace zpa

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaves a few blocks of its configuration unreachable once it has
// loaded it; in a build with LeakSanitizer that is reported at exit of every
// program that drew with the font. It is fontconfig's, once per process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
