#pragma once

// The bare windows that skinned dialogs are made from; the skin gives them everything else.
constexpr int kTemplateMainWindow = 102;  // a top-level window with a minimise box
constexpr int kTemplateChildPage = 130;   // a page inside another dialog
constexpr int kTemplatePopup = 131;       // a modal pop-up dialog

// Registers the three templates with the platform (idempotent).
void RegisterSkinDialogTemplates();
