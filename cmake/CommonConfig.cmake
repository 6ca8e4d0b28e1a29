# Warnings and safety settings shared by every target of the project.
add_library(velbrook_options INTERFACE)
target_compile_options(velbrook_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow -Woverloaded-virtual -Wnon-virtual-dtor)
target_compile_definitions(velbrook_options INTERFACE
  _GLIBCXX_ASSERTIONS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
if(VELBROOK_SANITIZE)
  target_compile_options(velbrook_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velbrook_options INTERFACE -fsanitize=address,undefined)
endif()
if(VELBROOK_FUZZ)
  # Every library is instrumented for the fuzzer; each harness links its driver.
  target_compile_options(velbrook_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velbrook_options INTERFACE -fsanitize=address,undefined)
endif()
