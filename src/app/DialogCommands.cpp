// TEMPORARY local stub for experiments (not committed)
#include "app/MainUnit.h"
#include <QDialog>
namespace velix::app {
void TEn::DicMenuClick() { runDialogCommand(DicMenu, [] { QDialog d; d.setWindowTitle("Dict"); execDialog(&d); }, false); }
void TEn::OptionsMenuClick() { runDialogCommand(OptionsMenu, [] { QDialog d; d.setWindowTitle("Options"); execDialog(&d); }, true); }
void TEn::AboutMenuClick() { runDialogCommand(AboutMenu, [] { QDialog d; d.setWindowTitle("About"); execDialog(&d); }, false); }
}
