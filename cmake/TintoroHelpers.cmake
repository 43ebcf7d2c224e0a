# tintoro_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...> [X11] [ENVIRONMENT <k=v...>])
#
# One QtTest executable registered with CTest. Tests run headless on the offscreen platform;
# X11 tests run on the xcb platform and need the DISPLAY that xvfb-run provides.
function(tintoro_add_test name)
    cmake_parse_arguments(T "X11" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(T_X11)
        # No test draws with OpenGL; Mesa's GLX driver, once unloaded, leaves a leak that
        # LeakSanitizer cannot attribute to any library.
        set(platform xcb)
        set(platform_env "QT_XCB_GL_INTEGRATION=none")
        set(labels "${T_LABEL};x11")
    else()
        set(platform offscreen)
        set(platform_env "")
        set(labels "${T_LABEL}")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};${platform_env};TINTORO_PLATFORM=sim;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_leaks=1;${T_ENVIRONMENT}")
    if(T_X11)
        # The X11 tests share one X server: a window of one would lie under the simulated
        # colorimeter's pixel of another, so they take turns.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11_display)
    endif()
endfunction()

# tintoro_copy_to_share(<subfolder> <files...>): resources copied into bin/share/<subfolder>.
function(tintoro_copy_to_share subfolder)
    foreach(f IN LISTS ARGN)
        get_filename_component(fname "${f}" NAME)
        configure_file("${f}" "${TINTORO_SHARE_DIR}/${subfolder}/${fname}" COPYONLY)
    endforeach()
endfunction()
