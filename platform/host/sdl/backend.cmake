# What the SDL backend links, into the host library.
target_link_libraries(zarn_host PRIVATE PkgConfig::SDL2)
