// CPlacesBarFileDlg: the common file dialog with the modal protocol of the layer.
#include "textutil/winutil/CPlacesBarFileDlg.h"

INT_PTR CPlacesBarFileDlg::DoModal() {
    // The layer's dialog keeps the owner from input and gives the focus back after the run.
    return CFileDialog::DoModal() == IDOK ? IDOK : IDCANCEL;
}
