# The sanitized build (VOCALIBRUM_SANITIZE): every executable gets the UBSan report path of
# ubsan_report_path.cpp, the engine host its signal handling, and the memory test a small quarantine.
# Included at the end of the top-level CMakeLists.txt, once all targets exist.
add_library(vocalibrum_ubsan_report_path OBJECT ${CMAKE_CURRENT_LIST_DIR}/ubsan_report_path.cpp)
target_link_libraries(vocalibrum_ubsan_report_path PUBLIC ${CMAKE_DL_LIBS})

function(vocalibrum_link_report_path directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_libraries(${target} PRIVATE vocalibrum_ubsan_report_path)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        vocalibrum_link_report_path(${subdirectory})
    endforeach()
endfunction()
vocalibrum_link_report_path(${CMAKE_SOURCE_DIR})

# The engine host leaves the engine library's crashes to the signal (engine_host_signals.cpp).
if(TARGET vocalibrum-speech)
    target_sources(vocalibrum-speech PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engine_host_signals.cpp)
    target_link_options(vocalibrum-speech PRIVATE -Wl,--export-dynamic-symbol=__asan_default_options)
endif()

# The memory test measures resident memory, which ASan's quarantine of freed blocks would fill.
if(TARGET tst_agent_memory)
    target_sources(tst_agent_memory PRIVATE ${CMAKE_CURRENT_LIST_DIR}/small_quarantine.cpp)
    # The runtime is a shared library: it finds the executable's options only when they are exported.
    target_link_options(tst_agent_memory PRIVATE -Wl,--export-dynamic-symbol=__asan_default_options)
endif()
