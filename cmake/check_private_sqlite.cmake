# Run after the application library links with SQLite's archive: fails the build when any of its
# SQLite calls bound to the shared library instead (a second copy beside the private one, each with
# its own handles and locks).
#   cmake -DLIBRARY=<file> -DREADELF=<tool> -DNM=<tool> -P check_private_sqlite.cmake
execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read ${LIBRARY}")
endif()
if(dynamic MATCHES "libsqlite3")
  message(FATAL_ERROR "${LIBRARY} needs libsqlite3 although it holds SQLite itself")
endif()
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the names ${LIBRARY} takes from other libraries")
endif()
if(undefined MATCHES "sqlite3_[a-z0-9_]+")
  message(FATAL_ERROR "${LIBRARY} takes ${CMAKE_MATCH_0} from another library although it holds SQLite itself")
endif()
