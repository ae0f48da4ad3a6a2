# The prebuilt icon database among the App library's assets, ":/assets/db.bz2"
# with its identifying text ":/assets/dbinfo.txt" and the checksum of its
# sets, icons and words, ":/assets/dbsum.txt". A program runs the index
# build over the whole catalogue at build time. It links the index build's
# library (orbelin_icondata), not the App library, since the App library's
# resources hold what the program makes. Included from app/CMakeLists.txt, so
# that the outputs belong to the App library's directory.

add_executable(orbelin_prebuilt_db ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(orbelin_prebuilt_db PRIVATE ${ORBELIN_WARNINGS})
target_link_libraries(orbelin_prebuilt_db PRIVATE orbelin_icondata orbelin_plugins orbelin_platform Qt6::Core)

set(_db_assets ${CMAKE_CURRENT_BINARY_DIR}/assets)
# The program leaves both outputs as they are when the content has not
# changed, so an unchanged database does not rebuild the App library.
add_custom_command(
    OUTPUT ${_db_assets}/db.bz2 ${_db_assets}/dbinfo.txt ${_db_assets}/dbsum.txt
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
        $<TARGET_FILE:orbelin_prebuilt_db>
        ${CMAKE_CURRENT_BINARY_DIR}/prebuilt_db
        ${_db_assets}/db.bz2
        ${_db_assets}/dbinfo.txt
        ${_db_assets}/dbsum.txt
        ${CMAKE_CURRENT_BINARY_DIR}/prebuilt_db.log
    DEPENDS orbelin_prebuilt_db
    COMMENT "Building the prebuilt icon database (console lines in prebuilt_db.log)"
    VERBATIM)
set_source_files_properties(${_db_assets}/db.bz2 PROPERTIES QT_RESOURCE_ALIAS "db.bz2")
set_source_files_properties(${_db_assets}/dbinfo.txt PROPERTIES QT_RESOURCE_ALIAS "dbinfo.txt")
set_source_files_properties(${_db_assets}/dbsum.txt PROPERTIES QT_RESOURCE_ALIAS "dbsum.txt")
qt_add_resources(orbelin_app "orbelin_db_assets" PREFIX "/assets"
    FILES ${_db_assets}/db.bz2 ${_db_assets}/dbinfo.txt ${_db_assets}/dbsum.txt)
