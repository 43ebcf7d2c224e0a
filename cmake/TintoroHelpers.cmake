# tintoro_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...> [X11 [TRAY_HOST]]
#                  [ENVIRONMENT <k=v...>])
#
# One QtTest executable registered with CTest. Tests run headless on the offscreen platform;
# X11 tests run on the xcb platform, each on an X server of its own whose screens are its world's
# displays. Every test runs under worldx, which ends whatever the test left running.
#
# With RUN_OF <target> [ARGS <arguments...>] in place of SOURCES and LIBS, another run of that
# test's executable: the test functions or rows the arguments name, in the run's environment.
function(tintoro_add_test name)
    cmake_parse_arguments(T "X11;TRAY_HOST" "LABEL;TIMEOUT;RUN_OF" "SOURCES;LIBS;ENVIRONMENT;ARGS"
                          ${ARGN})
    if(T_RUN_OF)
        set(executable ${T_RUN_OF})
    else()
        set(executable ${name})
        add_executable(${name} ${T_SOURCES})
        target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
        add_dependencies(${name} worldx)
    endif()
    if(T_X11 AND T_TRAY_HOST)
        set(x_server "--tray-host")
    elseif(T_X11)
        set(x_server "")
    else()
        set(x_server "--no-x")
    endif()
    add_test(NAME ${name}
             COMMAND $<TARGET_FILE:worldx> ${x_server} --end-left-over -- $<TARGET_FILE:${executable}>
                     ${T_ARGS})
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
    # CTest's time-out is the hang guard; QtTest's own of five minutes for each test function
    # would cut a long row short on a loaded machine.
    math(EXPR function_timeout_ms "${T_TIMEOUT} * 1000")
    # A clean checkout has no timings of earlier runs: the longest tests, known by their
    # time-outs, start first, so that none of them is left to run alone at the end.
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${T_TIMEOUT}
        COST ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};${platform_env};TINTORO_PLATFORM=sim;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_leaks=1;QTEST_FUNCTION_TIMEOUT=${function_timeout_ms};${T_ENVIRONMENT}")
endfunction()

# tintoro_copy_to_share(<subfolder> <files...>): resources copied into bin/share/<subfolder>.
function(tintoro_copy_to_share subfolder)
    foreach(f IN LISTS ARGN)
        get_filename_component(fname "${f}" NAME)
        configure_file("${f}" "${TINTORO_SHARE_DIR}/${subfolder}/${fname}" COPYONLY)
    endforeach()
endfunction()
