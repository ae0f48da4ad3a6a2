# Regenerates the catalogue into OUT_DIR and fails when the committed files differ.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(
    COMMAND ${PYTHON} ${SOURCE_DIR}/tools/catalogue/generate_icon_index.py --out-dir ${OUT_DIR}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the catalogue generator failed (${rc})")
endif()
foreach(f icon_index.h icon_index.cpp)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${f} ${SOURCE_DIR}/app/generated/${f}
        RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        message(FATAL_ERROR "app/generated/${f} differs from what the generator makes: regenerate it")
    endif()
endforeach()
