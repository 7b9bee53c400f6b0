# Checks the window class list (Window_Classes.cmake) on a made-up source
# tree (cmake -DSCANNER=<Window_Classes.cmake> -DWORK=<folder> -P ...): the
# classes that derive from a Qt window class, from the unit window frame or
# from another window class of the tree, and those whose constructor gives
# them window flags or their own caption, are listed, with their
# namespace; a page that sets another widget's caption, a forward
# declaration, a nested class and a class outside the window folders are
# not. Fails, naming the difference, otherwise.
cmake_minimum_required(VERSION 3.25)

set(src ${WORK}/src)
file(REMOVE_RECURSE ${WORK})

file(WRITE ${src}/ui/A_Dialog.h "#pragma once
class QWidget;
class TA_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit TA_Dialog(QWidget* parent = nullptr);
    class TInner : public QDialog { };
};
")
file(WRITE ${src}/operator/Derived_Form.h "#pragma once
#include \"ui/A_Dialog.h\"
class TDerived_Form
    : public TA_Dialog,
      public IThing {
    Q_OBJECT
};
")
file(WRITE ${src}/kova_window/Tool_Form.h "#pragma once
class TTool_Form : public QWidget {
    Q_OBJECT
};
class TPage : public QWidget {
    Q_OBJECT
};
")
file(WRITE ${src}/kova_window/Tool_Form.cpp "#include \"kova_window/Tool_Form.h\"

TTool_Form::TTool_Form(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
}

TPage::TPage(QWidget* parent)
    : QWidget(parent)
{
    m_form->setWindowTitle(QStringLiteral(\"Not mine\"));
    label.setWindowTitle(QStringLiteral(\"Nor this\"));
}
")
file(WRITE ${src}/fam_window/Fam_Windows.h "#pragma once
namespace Fam {

class TTitled_Form : public QWidget, public IView {
    Q_OBJECT
};

} // namespace Fam

class TFam_Form : public TUnit_Window_Frame {
    Q_OBJECT
};
")
file(WRITE ${src}/fam_window/Fam_Windows.cpp "#include \"fam_window/Fam_Windows.h\"
namespace Fam {

TTitled_Form::TTitled_Form(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral(\"Titled_Form\"));
    setWindowTitle(QStringLiteral(\"Titled\"));
}

} // namespace Fam
")
file(WRITE ${src}/components/fam/Model.h "#pragma once
class TModel_Dialog : public QDialog { };
")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DOUTPUT=${WORK}/list.cpp -P ${SCANNER}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the scan failed")
endif()
file(STRINGS ${WORK}/list.cpp rows REGEX "WindowClass<")
set(found)
foreach(row ${rows})
  string(REGEX REPLACE " *WindowClass<([^>]*)>\\(\"[^\"]*\", \"([^\"]*)\", ([a-z]*)\\),?" "\\1 \\2 \\3" row "${row}")
  list(APPEND found "${row}")
endforeach()
list(SORT found)
set(expected
  "Fam::TTitled_Form fam_window/Fam_Windows.h false"
  "TA_Dialog ui/A_Dialog.h true"
  "TDerived_Form operator/Derived_Form.h false"
  "TFam_Form fam_window/Fam_Windows.h false"
  "TTool_Form kova_window/Tool_Form.h false")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found "${found}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "listed:\n  ${found}\nexpected:\n  ${expected}")
endif()
