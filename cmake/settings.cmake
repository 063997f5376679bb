# Where the service lives, unless an environment variable of the same name says otherwise. A packager sets these with
# -D; left alone, nothing leaves the machine.
function(sorvan_setting name default description)
  set(${name} "${default}" CACHE STRING "${description}")
  set_property(SOURCE engine/context/settings.cpp APPEND PROPERTY COMPILE_DEFINITIONS "${name}=\"${${name}}\"")
endfunction()

sorvan_setting(SORVAN_DIRECTORY_ADDRESSES
  "::1,127.0.1.1,127.0.1.2,127.0.1.3,127.0.1.4,127.0.1.5,127.0.1.6,127.0.1.7,127.0.1.8"
  "The directory servers, comma-separated")
sorvan_setting(SORVAN_DIRECTORY_HOST "" "A name that resolves to more directory servers")
sorvan_setting(SORVAN_ICE_ADDRESSES "127.0.2.1,127.0.2.2,127.0.2.3,127.0.2.4" "The ICE servers, comma-separated")
sorvan_setting(SORVAN_REPORT_ADDRESSES "127.0.3.1,127.0.3.2,127.0.3.3" "The report servers, comma-separated")
sorvan_setting(SORVAN_REPORT_HOST "" "A name that resolves to report servers")
sorvan_setting(SORVAN_REPORT_WEB_HOST "localhost" "The host of the quality report page")
sorvan_setting(SORVAN_POLICY_ADDRESS "127.0.4.1" "The policy service, as address or address:port")
sorvan_setting(SORVAN_POLICY_HOST "" "A name that resolves to the policy service")
sorvan_setting(SORVAN_POLICY_SCRAMBLE "90" "The byte that policy documents are scrambled with, 0 to 255")
sorvan_setting(SORVAN_RECORDING_ADDRESS "127.0.5.1" "The recording service, as address or address:port")
sorvan_setting(SORVAN_RECORDING_HOST "" "A name that resolves to the recording service")
