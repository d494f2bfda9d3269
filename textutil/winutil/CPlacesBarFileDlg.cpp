// CPlacesBarFileDlg: the common file dialog with the modal protocol of the layer.
#include "textutil/winutil/CPlacesBarFileDlg.h"

INT_PTR CPlacesBarFileDlg::DoModal() {
    // The layer's dialog already disables the owner and restores the focus around the run.
    return CFileDialog::DoModal() == IDOK ? IDOK : IDCANCEL;
}
