# The hardening Debian builds its packages with (dpkg-buildflags, hardening=+all):
# checked buffer and string functions, a stack protector, position-independent
# programs, and the relocations resolved at start and then made read-only.
#
# Not in the sanitizer and fuzz builds: the sanitizers check the same and more
# and do not go with the checked functions; those need an optimised build.
if(NOT ZPA_SANITIZE AND NOT ZPA_FUZZ)
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  # Debian's compilers link position-independent programs by default; a -pie
  # from CMake (check_pie_supported) would come after zpaprg's -static-pie and
  # undo the static link.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
