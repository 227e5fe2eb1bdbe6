# The engine library `shaper_engine`: the audio-side folders (engine, chain, curve, eqkit) and the few
# state and params files they use, compiled once against JUCE's non-GUI modules and archived into the
# shared-code library, which links it. It has its own JUCE include root holding only those modules;
# every other module there is a header that stops the build with #error, so a GUI include in an
# engine file (or in any header an engine file includes) cannot compile.

set(QUORVANEL_ENGINE_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
list(JOIN QUORVANEL_ENGINE_JUCE_MODULES ", " QUORVANEL_ENGINE_MODULE_TEXT)

# The include root: a link to each allowed module and a guard header for each other one. Links and
# headers are written only when missing or changed, so a new configure run rebuilds nothing.
set(QUORVANEL_ENGINE_JUCE_ROOT "${CMAKE_BINARY_DIR}/engine-juce-modules")
file(GLOB juceModuleFolders LIST_DIRECTORIES true RELATIVE "${JUCE_MODULES_DIR}" "${JUCE_MODULES_DIR}/juce_*")
foreach(module IN LISTS juceModuleFolders)
    if(NOT IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
        continue()
    endif()
    set(entry "${QUORVANEL_ENGINE_JUCE_ROOT}/${module}")
    if(module IN_LIST QUORVANEL_ENGINE_JUCE_MODULES)
        if(NOT IS_SYMLINK "${entry}")
            file(MAKE_DIRECTORY "${QUORVANEL_ENGINE_JUCE_ROOT}")
            file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${entry}" SYMBOLIC)
        endif()
    else()
        # A module taken off the allowed list leaves a link behind; the guard must not be written
        # through it into JUCE's own folder.
        if(IS_SYMLINK "${entry}")
            file(REMOVE "${entry}")
        endif()
        set(QUORVANEL_GUARDED_MODULE "${module}")
        configure_file("${PROJECT_SOURCE_DIR}/cmake/GuiModuleGuard.h.in" "${entry}/${module}.h" @ONLY)
    endif()
endforeach()

# What engine code compiles with: the shared-code library's JUCE configuration (the same classes
# on both sides of the link), the availability macros of the allowed modules only, the include
# root above and src/. The engine test program compiles with it too.
add_library(shaper_engine_build INTERFACE)
set(engineModuleDefinitions)
foreach(module IN LISTS QUORVANEL_ENGINE_JUCE_MODULES)
    list(APPEND engineModuleDefinitions JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(shaper_engine_build INTERFACE
    $<FILTER:$<TARGET_PROPERTY:QUORVANEL,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_MODULE_AVAILABLE_>
    ${engineModuleDefinitions})
target_include_directories(shaper_engine_build INTERFACE "${QUORVANEL_ENGINE_JUCE_ROOT}" "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(shaper_engine_build INTERFACE juce::juce_recommended_config_flags)

add_library(shaper_engine OBJECT)
target_link_libraries(shaper_engine PRIVATE shaper_engine_build)
target_compile_options(shaper_engine PRIVATE ${QUORVANEL_OWN_WARNINGS})
# The same code generation as the rest of the shared-code library.
foreach(property POSITION_INDEPENDENT_CODE CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
    get_target_property(value QUORVANEL ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
        set_target_properties(shaper_engine PROPERTIES ${property} "${value}")
    endif()
endforeach()
set(QUORVANEL_ENGINE_PRECOMPILED_HEADERS <juce_dsp/juce_dsp.h> <juce_data_structures/juce_data_structures.h>)
target_precompile_headers(shaper_engine PRIVATE ${QUORVANEL_ENGINE_PRECOMPILED_HEADERS})

target_link_libraries(QUORVANEL PRIVATE shaper_engine)

# Registers engine sources of the calling folder with the engine library.
function(shaper_engine_sources)
    set(files)
    foreach(file IN LISTS ARGN)
        list(APPEND files "${CMAKE_CURRENT_LIST_DIR}/${file}")
    endforeach()
    target_sources(shaper_engine PRIVATE ${files})
endfunction()
