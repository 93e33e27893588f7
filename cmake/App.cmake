# The application tier: shell, capture, editor, drawing board window, output, format dialogs.
set(_app_dirs shell capture editor drawboard/board output formats/dialogs)
set(_app_src "")
foreach(d ${_app_dirs})
  file(GLOB _s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
  list(APPEND _app_src ${_s})
endforeach()
file(GLOB _app_qrc CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.qrc)

if(_app_src)
  add_library(blc_app STATIC ${_app_src} ${_app_qrc})
  target_compile_options(blc_app PRIVATE ${BLC_WARNINGS})
  set(_vis PUBLIC)
else()
  add_library(blc_app INTERFACE)
  set(_vis INTERFACE)
endif()
target_include_directories(blc_app ${_vis} ${PROJECT_SOURCE_DIR})
target_link_libraries(blc_app ${_vis}
    blc_bitmap blc_formats blc_imaging blc_view blc_x11 blc_ipc blc_platform_shell blc_net
    blc_mail blc_office blc_scan blc_sound blc_vector blc_vector_widgets blc_secret blc_effects
    Qt6::Widgets Qt6::Gui Qt6::Core Qt6::PrintSupport Qt6::Network Qt6::DBus Qt6::Svg)
