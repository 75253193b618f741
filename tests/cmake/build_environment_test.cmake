# The configure step's environment rule, run with "cmake -P". Each case runs the rule in a cmake
# process of its own, because a refused address stops that process.
if(DEFINED CASE_ENV)
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BuildEnvironment.cmake)
  kestrin_resolve_default_backend("${CASE_ENV}" "${CASE_BACKEND}" address)
  message("resolved=[${address}]")
  return()
endif()

# expect: "=<address>" for the address baked in, or "!" for a refused configuration.
function(check environment backend expect)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DCASE_ENV=${environment}" "-DCASE_BACKEND=${backend}"
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "!")
    if(rc EQUAL 0 OR NOT err MATCHES "needs an https service address")
      message(SEND_ERROR "[${environment}] [${backend}]: expected a refusal, got rc=${rc}: ${err}")
    endif()
  else()
    string(SUBSTRING "${expect}" 1 -1 address)
    if(NOT rc EQUAL 0 OR NOT err MATCHES "resolved=\\[${address}\\]")
      message(SEND_ERROR "[${environment}] [${backend}]: expected [${address}], got rc=${rc}: ${err}")
    endif()
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BuildEnvironment.cmake)
if(NOT KESTRIN_PROD_DEFAULT_BACKEND MATCHES "^https://[^/]+/harbor$")
  message(SEND_ERROR "the built-in address is no https address under /harbor: ${KESTRIN_PROD_DEFAULT_BACKEND}")
endif()

check("prod" "" "=${KESTRIN_PROD_DEFAULT_BACKEND}")
check(" Prod " "  " "=${KESTRIN_PROD_DEFAULT_BACKEND}")
check("prod" " https://oa.example.com/harbor " "=https://oa.example.com/harbor")
check("prod" "http://10.0.0.8:8808/harbor" "!")
check("PROD" "oa.example.com/harbor" "!")
check("prod" "https://" "!")
check("dev" "" "=")
check("test" "http://127.0.0.1:8808/harbor" "=http://127.0.0.1:8808/harbor")
