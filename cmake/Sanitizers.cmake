# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build.
if(VELTO_SANITIZE)
  # vptr off: the engine's own libraries call the executable's instrumented
  # copies of standard-library templates on objects of theirs, whose types
  # the check cannot see, and report them as invalid.
  set(_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
           -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
