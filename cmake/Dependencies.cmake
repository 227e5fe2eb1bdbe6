# System libraries that Debian's JUCE build expects to be linked by the application.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVANEL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
find_package(Threads REQUIRED)
