# build_settings.cmake: the checks on the five build settings (the advertising ids and
# the two promoted store links). Included by the top CMakeLists.txt before anything is
# looked for, so a bad value stops the configure at once; also usable in script mode
# (cmake -DNAME=... -DVALUE=... -DKIND=id|link -P cmake/check_setting.cmake).
#
# An id is 1..200 characters of letters, digits and . _ - : / ~ (ad unit ids look like
# that). A link must be https:// with a host and an optional port and path: nothing else
# is ever handed to the system's link opener. Both end up in a C++ string literal, so
# neither may hold a quote, a backslash, a space or a control character.

function(stepbeat_check_id name value)
  string(LENGTH "${value}" n)
  if(n EQUAL 0 OR n GREATER 200 OR NOT value MATCHES "^[A-Za-z0-9._:/~-]+$")
    message(FATAL_ERROR "\n  ${name} = '${value}'\n"
                        "  is not a usable id: 1 to 200 characters of letters, digits and . _ - : / ~")
  endif()
endfunction()

function(stepbeat_check_link name value)
  set(host "[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?")
  set(path "[A-Za-z0-9._~%!&'()*+,=:@/?#-]*")
  string(LENGTH "${value}" n)
  if(n GREATER 2000 OR NOT value MATCHES "^https://${host}(:[0-9]+)?(/${path})?$")
    message(FATAL_ERROR "\n  ${name} = '${value}'\n"
                        "  is not an https:// link. The app opens only https://HOST[:PORT][/PATH] links, "
                        "with letters, digits and . _ ~ % ! & ' ( ) * + , = : @ / ? # - in the path.")
  endif()
endfunction()
