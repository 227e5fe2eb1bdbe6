# The plug-in and its shared-code library. All system code lives in the shared-code static library
# `QUORVANEL`, which also compiles the JUCE modules exactly once; the VST3 bundle, the stand-alone
# program, the tests and the benchmarks all link it. The engine side is compiled apart, without the
# GUI modules, and archived into it (EngineLibrary.cmake).

juce_add_plugin(QUORVANEL
    PRODUCT_NAME "QUORVANEL"
    COMPANY_NAME "Harrow Teland"
    PLUGIN_MANUFACTURER_CODE Htld
    PLUGIN_CODE Qrvl
    VERSION 0.9.0
    FORMATS VST3 Standalone
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# JUCE configuration is public so that every translation unit linking the library (the plug-in
# wrappers, tests, benchmarks) sees the same JUCE classes as the library was compiled with.
target_compile_definitions(QUORVANEL PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1)

# JUCE compiles jassert out of a build without JUCE_DEBUG unless it logs assertions; the sanitizer
# tree keeps them, so that the framework's checks and our thread and publication checks run in the
# tests, whose programs end at a failed one (tests/support/AssertionTrap.h).
if(QUORVANEL_ASSERTIONS)
    target_compile_definitions(QUORVANEL PUBLIC JUCE_LOG_ASSERTIONS=1)
endif()

target_include_directories(QUORVANEL PUBLIC "${PROJECT_SOURCE_DIR}/src")

target_link_libraries(QUORVANEL
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_opengl
        ${QUORVANEL_IMAGE_CODECS_LINK_LIBRARIES}
    PUBLIC
        PkgConfig::QUORVANEL_CODECS
        Threads::Threads
        juce::juce_recommended_config_flags)

# Keep the JUCE module sources out of our warning set; our own files get the recommended flags.
set(QUORVANEL_OWN_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wreorder -Wsign-compare -Wunused-parameter -Wno-missing-field-initializers)
if(QUORVANEL_WARNINGS_AS_ERRORS)
    list(APPEND QUORVANEL_OWN_WARNINGS -Werror)
endif()

if(NOT QUORVANEL_PLUGIN_TARGETS)
    set_target_properties(QUORVANEL_VST3 QUORVANEL_Standalone PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# The JUCE module headers take most of the parse time of each of our translation units, so every
# target with many of them compiles the headers once, as a precompiled header. The module sources
# themselves are compiled with their own configuration and stay out of it.
set(QUORVANEL_PRECOMPILED_HEADERS
    <juce_audio_utils/juce_audio_utils.h> <juce_dsp/juce_dsp.h> <juce_gui_extra/juce_gui_extra.h>
    <juce_opengl/juce_opengl.h>)
target_precompile_headers(QUORVANEL PRIVATE ${QUORVANEL_PRECOMPILED_HEADERS})
file(GLOB juceModuleSources "${JUCE_MODULES_DIR}/*/*.cpp")
set_source_files_properties(${juceModuleSources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# Registers system sources of the calling folder with the shared-code library.
function(shaper_sources)
    set(files)
    foreach(file IN LISTS ARGN)
        list(APPEND files "${CMAKE_CURRENT_LIST_DIR}/${file}")
    endforeach()
    target_sources(QUORVANEL PRIVATE ${files})
    set_property(SOURCE ${files} TARGET_DIRECTORY QUORVANEL APPEND PROPERTY COMPILE_OPTIONS ${QUORVANEL_OWN_WARNINGS})
endfunction()

# Consumers outside the library (tests, benchmarks) compile against the same JUCE headers and
# configuration without compiling any module again.
function(shaper_link_library target)
    target_link_libraries(${target} PRIVATE QUORVANEL)
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:QUORVANEL,INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE ${QUORVANEL_OWN_WARNINGS})
endfunction()
