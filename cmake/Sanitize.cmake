# A sanitizer build instruments every library, program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer; tools/run-sanitized.sh builds one and runs the whole suite under it.
option(VELMORA_SANITIZE "Build everything with -fsanitize=address,undefined" OFF)
if(VELMORA_SANITIZE)
  if(VELMORA_FUZZ)
    message(FATAL_ERROR "VELMORA_SANITIZE and VELMORA_FUZZ both set the sanitizers: choose one")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
