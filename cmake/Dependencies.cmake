# System libraries that Debian's JUCE build expects to be linked by the application.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVANEL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
# libpng and libjpeg for the skin images, which come from users: the decoders of JUCE 7.0.5 crash on
# a corrupt file. Linked only: their headers lie in the default include path.
pkg_check_modules(QUORVANEL_IMAGE_CODECS REQUIRED libpng libjpeg)
find_package(Threads REQUIRED)
