#include "ColMemo/ColMemo.h"

namespace scribolt {

TColorMemo::TColorMemo(QWidget* parent) : QPlainTextEdit(parent) {}

}  // namespace scribolt
