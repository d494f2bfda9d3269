// The program's one document template: the table document, the main frame and the table view.
#pragma once

class CDocTemplate;

// A new single-document template of resource 128 (the application takes it over).
CDocTemplate* CreateQuorvinDocTemplate();
