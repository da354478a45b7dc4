# check_setting.cmake: one build setting's check in script mode, for the tests:
#   cmake -DNAME=promo_link_1 -DVALUE=https://... -DKIND=link -P cmake/check_setting.cmake
include(${CMAKE_CURRENT_LIST_DIR}/build_settings.cmake)
if(KIND STREQUAL "link")
  stepbeat_check_link("${NAME}" "${VALUE}")
else()
  stepbeat_check_id("${NAME}" "${VALUE}")
endif()
