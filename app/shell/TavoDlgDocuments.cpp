// The main window's profiles as documents: the title that names the open one.
#include "TavoDlg.h"

#include "DocumentTitle.h"
#include "TavoModel.h"

namespace shell {

void CTavoDlg::showDocumentTitle() {
    const QString title = QString::fromStdWString(documentTitle(
        g_model.profilePath, g_model.differsFromProfile(), caption(), g_model.language));
    if (title != windowTitle())
        setWindowTitle(title);
}

} // namespace shell
