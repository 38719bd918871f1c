/*
 * Starts the program: it finds its own folder, loads the skin archive from its resources, then
 * shows the main window modally and turns the way that window ended into the process's exit
 * status. InitInstance returns false on every path, and ExitInstance removes the per-process
 * temporary folder and returns the recorded status.
 */
#include "ui/CTalvenApp.h"

#include "diag/LogWriter.h"
#include "plat/sys/ProcessTempFolder.h"
#include "plat/sys/ProgramValues.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/resources/CResourceManager.h"
#include "ui/CMessageBoxDlg.h"
#include "ui/CTalvenDlg.h"

bool CTalvenApp::InitInstance()
{
    // A failure here or at the skin leaves exitStatus_ at its default, kExitCannotStart.
    if (!plat::FixProgramValues()) {
        Common::WriteError(Common::GetLogWriter(), "talven: cannot find or enter the program's own folder");
        return false;
    }
    RegisterSkinDialogTemplates();
    CResourceManager& resources = CResourceManager::Instance();
    resources.SetInstance(plat::Program().path);
    if (!resources.LoadFromResource(kSkinResourceId, kSkinResourceType, SkinArchivePassword(),
                                    kSkinResourceLanguage)) {
        // Without its skin the program has no window to show: it ends silently.
        Common::WriteError(Common::GetLogWriter(), "talven: the skin archive is missing from the program's resources");
        return false;
    }
    plat::SetMessageBoxPresenter(CMessageBoxDlg::Present);
    const auto dialog = std::make_shared<CTalvenDlg>();
    dialog->DoModal();
    switch (dialog->GetEnding()) {
    case CTalvenDlg::Ending::kEngineNotStarted:
        exitStatus_ = kExitEngineNotStarted;
        break;
    case CTalvenDlg::Ending::kEngineEnded:
        exitStatus_ = kExitEngineEnded;
        break;
    // kClosed, and kOpen if the window closed without setting an ending, both give status 0.
    default:
        exitStatus_ = kExitClosed;
        break;
    }
    return false;
}

int CTalvenApp::ExitInstance()
{
    // The configuration and macros of this run are of no use to the next.
    plat::RemoveProcessTempFolder();
    return exitStatus_;
}
