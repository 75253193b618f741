# The build's environment. A "prod" build (the name is trimmed and compared without case) always
# has an https service address: the built-in one unless KESTRIN_DEFAULT_BACKEND names another.
set(KESTRIN_PROD_DEFAULT_BACKEND "https://oa.corvane.com/harbor")
set(KESTRIN_PROD_FISCORA_URL "https://fiscora.corvane.com/api")

# Sets out_var to the service address the build bakes in, or stops the configure step when a prod
# build would get one that is not https.
function(kestrin_resolve_default_backend environment backend out_var)
  string(STRIP "${environment}" name)
  string(TOLOWER "${name}" name)
  string(STRIP "${backend}" address)
  if(name STREQUAL "prod")
    if(address STREQUAL "")
      set(address "${KESTRIN_PROD_DEFAULT_BACKEND}")
    endif()
    if(NOT address MATCHES "^https://[^/?#]+")
      message(FATAL_ERROR "A prod build needs an https service address (https://host/harbor); "
                          "KESTRIN_DEFAULT_BACKEND is \"${address}\".")
    endif()
  endif()
  set(${out_var} "${address}" PARENT_SCOPE)
endfunction()

# The same rule for the tax-service platform's address (KESTRIN_FISCORA_URL): outside prod a blank
# setting gives the local platform "http://127.0.0.1:8088/api".
function(kestrin_resolve_fiscora_url environment url out_var)
  string(STRIP "${environment}" name)
  string(TOLOWER "${name}" name)
  string(STRIP "${url}" address)
  if(name STREQUAL "prod")
    if(address STREQUAL "")
      set(address "${KESTRIN_PROD_FISCORA_URL}")
    endif()
    if(NOT address MATCHES "^https://[^/?#]+")
      message(FATAL_ERROR "A prod build needs an https tax-service address (https://host/api); "
                          "KESTRIN_FISCORA_URL is \"${address}\".")
    endif()
  elseif(address STREQUAL "")
    set(address "http://127.0.0.1:8088/api")
  endif()
  set(${out_var} "${address}" PARENT_SCOPE)
endfunction()
