// CPlacesBarFileDlg: the program's file dialog, the common file dialog run modally.
#pragma once

#include "platform/controls/commdlg.h"

class CPlacesBarFileDlg : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    ~CPlacesBarFileDlg() override = default;
    // IDOK when confirmed, else IDCANCEL.
    INT_PTR DoModal() override;
};
