# Precompiled headers. Parsing the standard library, Qt and GoogleTest headers is more than half
# of a unit's compile time here; each kind of target parses them once per build instead.
#
# One header is made per kind and per set of compile options (libraries, tests, benchmarks differ
# in -O and -g, and GCC takes a header only with the same options). Its owner defines no Qt
# module macro beyond QT_CORE_LIB: GCC refuses a header made with a macro that the unit lacks,
# while a unit may define more (QT_GUI_LIB, QT_SQL_LIB...). The lists hold no header whose content
# depends on such a macro (QTest does). The headers are named by angle brackets only, so the
# generated header reads the same in every checkout and the compiler cache serves a fresh clone.
# A unit whose options differ still builds: GCC then warns (-Winvalid-pch) and reads the text.
option(NK3D_PCH "Precompile the standard, Qt and GoogleTest headers" ON)

set(NK3D_PCH_MODEL
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory>
  <optional> <set> <string> <unordered_map> <unordered_set> <utility> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString> <QStringList>
  <QVariant>)
set(NK3D_PCH_UI ${NK3D_PCH_MODEL}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter>
  <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(NK3D_PCH_TEST ${NK3D_PCH_UI} <gtest/gtest.h> <QTemporaryDir>)

# nk3d_pch_owner(<name> <kind> [LINK ...])
#   An object library that only makes the precompiled header <kind> (MODEL, UI or TEST) with
#   the compile options of the current folder; targets take it with nk3d_use_pch.
function(nk3d_pch_owner name kind)
  if(NOT NK3D_PCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${empty}" CONTENT "// Made by cmake/Nk3dPch.cmake: the owner of a precompiled header.\n")
  add_library(${name} OBJECT "${empty}")
  target_link_libraries(${name} PRIVATE Qt6::Core ${A_LINK})
  if(kind STREQUAL "UI" OR kind STREQUAL "TEST")
    # QtGui and QtWidgets headers without their module macros (see above).
    foreach(module Gui Widgets)
      if(TARGET Qt6::${module})
        target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
      endif()
    endforeach()
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${name} PRIVATE ${NK3D_PCH_${kind}})
endfunction()

# nk3d_use_pch(<target> <owner>)
function(nk3d_use_pch target owner)
  if(NK3D_PCH AND TARGET ${owner})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
