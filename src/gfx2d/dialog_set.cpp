// C_DialogSet: the modal yes/no dialog and the save and exit confirmations built on it.
#include "gfx2d/dialog_set.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kConfirmFadeMs = 50;

// Code page 932 texts of the confirmations.
const char* const kSaveLead = "\x94\xD4\x82\xCC\x83\x5A\x81\x5B\x83\x75\x83\x66\x81\x5B\x83\x5E";  // 番のセーブデータ
const char* const kSaveQuestion = "\x82\xC9\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";  // に保存しますか？
const char* const kExitQuestion = "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";  // 終了しますか？
const char* const kYes = "\x82\xCD\x82\xA2";                                                   // はい
const char* const kNo = "\x82\xA2\x82\xA2\x82\xA6";                                            // いいえ

// The lines are the ones a script would write to build the same dialog; the font name in
// them is ＭＳ ゴシック.
#define DIALOG_FACE "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"

const char* const kWindowLine =
    "@[SetWindow type=\"DIALOG\" page=\"0\" file=\"win_h.png\" width=\"400\" height=\"250\" pos_x=\"0\" pos_y=\"0\"]";
const char* const kSaveTextAreaLine =
    "@[SetTextArea type=\"DIALOG\" page=\"0\" left=\"58\" top=\"58\" right=\"740\" bottom=\"250\"]";
const char* const kExitTextAreaLine =
    "@[SetTextArea type=\"DIALOG\" page=\"0\" left=\"103\" top=\"58\" right=\"740\" bottom=\"130\"]";
const char* const kWindowRestLines[] = {
    "@[SetFont type=\"DIALOG\" page=\"0\" font_type=\"0\" size=\"26\" fontname=\"" DIALOG_FACE "\" bold=\"400\"]",
    "@[SetFontSpeed type=\"DIALOG\" page=\"0\" speed=\"0\"]",
    "@[DrawWindow type=\"DIALOG\" page=\"0\"]",
};
const char* const kYesLines[] = {
    "@[SetWindow type=\"D_BTN\" page=\"0\" file=\"winBtn00.png\" width=\"100\" height=\"30\" pos_x=\"-70\" pos_y=\"80\"]",
    "@[SetTextArea type=\"D_BTN\" page=\"0\" left=\"30\" top=\"2\" right=\"280\" bottom=\"38\"]",
    "@[SetFont type=\"D_BTN\" page=\"0\" font_type=\"0\" size=\"20\" fontname=\"" DIALOG_FACE "\" bold=\"0\"]",
    "@[SetFontSpeed type=\"D_BTN\" page=\"0\" speed=\"0\"]",
    "@[SetButtonEvent type=\"D_BTN\" page=\"0\" file=\"\" label=\"\"]",
    "@[BindWindow type=\"D_BTN\" page=\"0\" parent_type=\"DIALOG\" parent_page=\"0\"]",
    "@[DrawWindow type=\"D_BTN\" page=\"100\"]",
};
const char* const kNoLines[] = {
    "@[SetWindow type=\"D_BTN\" page=\"1\" file=\"winBtn00.png\" width=\"100\" height=\"30\" pos_x=\"70\" pos_y=\"80\"]",
    "@[SetTextArea type=\"D_BTN\" page=\"1\" left=\"22\" top=\"2\" right=\"280\" bottom=\"38\"]",
    "@[SetFont type=\"D_BTN\" page=\"1\" font_type=\"0\" size=\"20\" fontname=\"" DIALOG_FACE "\" bold=\"0\"]",
    "@[SetFontSpeed type=\"D_BTN\" page=\"1\" speed=\"0\"]",
    "@[SetButtonEvent type=\"D_BTN\" page=\"1\" file=\"\" label=\"\"]",
    "@[BindWindow type=\"D_BTN\" page=\"1\" parent_type=\"DIALOG\" parent_page=\"0\"]",
    "@[DrawWindow type=\"D_BTN\" page=\"1\"]",
};
// Message window 0 is the engine's current text window again afterwards.
const char* const kBackToMessageLine = "@[DrawWindow type=\"MES\" page=\"0\"]";

#undef DIALOG_FACE

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The longest start of text, in whole characters, of at most `bytes` bytes.
std::string WholeCharacters(const std::string& text, size_t bytes) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t len = IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    if (at + len > bytes || at + len > text.size()) break;
    at += len;
  }
  return text.substr(0, at);
}

}  // namespace

C_DialogSet::C_DialogSet() {
  buttons[0] = new DialogButton();
  buttons[1] = new DialogButton();
}

C_DialogSet::~C_DialogSet() {
  delete buttons[0];
  delete buttons[1];
}

// ---- frame ----

int C_DialogSet::Update(int ms) {
  int result = C_WindowLayer::Update(ms);
  for (DialogButton* b : buttons)
    if (b->exists) result |= b->Update(0);
  return result;
}

bool C_DialogSet::AtRest() const {
  if (!C_WindowLayer::AtRest()) return false;
  for (const DialogButton* b : buttons)
    if (b->exists && !b->AtRest()) return false;
  return true;
}

void C_DialogSet::SwapPages() {
  C_WindowLayer::SwapPages();
  for (DialogButton* b : buttons)
    if (b->exists) b->SwapPages();
}

void C_DialogSet::FinishAnimations() {
  C_WindowLayer::FinishAnimations();
  for (DialogButton* b : buttons) b->FinishAnimations();
}

void C_DialogSet::DrawPages(float) {
  if (!opened) return;
  RenderPendingText();
  Draw();
  for (DialogButton* b : buttons) {
    if (!b->exists || !b->IsShown()) continue;
    b->RenderPendingText();
    b->Draw();
  }
}

void C_DialogSet::ReleaseDeviceObjects() {
  C_WindowLayer::ReleaseDeviceObjects();
  for (DialogButton* b : buttons) b->ReleaseDeviceObjects();
}

void C_DialogSet::RestoreDeviceObjects() {
  C_WindowLayer::RestoreDeviceObjects();
  for (DialogButton* b : buttons) b->RestoreDeviceObjects();
}

// ---- set-up, show, hide ----

void C_DialogSet::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                            int32_t arg) {
  parent = nullptr;
  exitOpen = 0;
  // The buttons are out of use until they are set up again (their own SetWindow).
  for (DialogButton* b : buttons) {
    b->exists = 0;
    b->shown = 0;
    b->SetAlpha(0, 0);
  }
  C_WindowLayer::SetWindow(kindArg, width, height, x, y, drag, arg);
  ClearChildren();
}

void C_DialogSet::Show(int32_t fadeMs) {
  for (DialogButton* b : buttons) {
    if (!b->exists) continue;
    // Bound once however often the dialog is shown, so its list does not grow.
    if (b->parent != this || std::find(children.begin(), children.end(), b) == children.end())
      BindToParent(b, this);
    b->Show(fadeMs);
  }
  opened = 1;
  // A dialog that opens has no answer yet: one left from the last time it was answered
  // would reach a script's CheckDialog before the player clicked.
  clickedButton = -1;
  C_WindowLayer::Show(fadeMs);
  if (!exitOpen && !saveOpen && !loadOpen) scriptOpen = 1;
}

void C_DialogSet::Hide(int32_t fadeMs) {
  C_WindowLayer::Hide(fadeMs);
  exitOpen = saveOpen = loadOpen = scriptOpen = 0;
}

// ---- input ----

int C_DialogSet::HandleInput() {
  clickedButton = -1;
  if (!opened) return 0;
  int result = 0;
  for (int i = 0; i < 2; ++i) {
    DialogButton* b = buttons[i];
    if (!b->exists) continue;
    result = b->HandleMouse(0);
    if (result & kMouseReleased) {
      clickedButton = i;
      break;
    }
  }
  if (result != 0) return result;
  // The dialog is modal: the mouse goes no further whatever it did.
  C_WindowLayer::HandleMouse(0);
  return 1;
}

// ---- the confirmations ----

std::string C_DialogSet::SaveMessage(int32_t slot, const std::string& saveName) {
  const std::string lead = "[" + std::to_string(static_cast<int64_t>(slot) + 1) + "]" + kSaveLead + "\n";
  const std::string question = std::string("\n") + kSaveQuestion;
  const size_t fixed = lead.size() + question.size();
  const size_t room = kMessageBytes - 1 > fixed ? kMessageBytes - 1 - fixed : 0;
  return lead + WholeCharacters(saveName, room) + question;
}

void C_DialogSet::SetKind(uint8_t exit, uint8_t save) {
  exitOpen = exit;
  saveOpen = save;
  loadOpen = 0;
  scriptOpen = 0;
}

void C_DialogSet::BuildConfirmation(const char* textAreaLine, const std::string& message) {
  host->ExecCommandLine(kWindowLine);
  host->ExecCommandLine(textAreaLine);
  for (const char* line : kWindowRestLines) host->ExecCommandLine(line);
  host->SetWindowText("DIALOG", message.c_str(), 0);
  for (const char* line : kYesLines) host->ExecCommandLine(line);
  host->SetWindowText("D_BTN", kYes, 0);
  for (const char* line : kNoLines) host->ExecCommandLine(line);
  host->SetWindowText("D_BTN", kNo, 1);
  host->ExecCommandLine(kBackToMessageLine);
  // A click on either button reaches the scene only through clickedButton.
  for (DialogButton* b : buttons) b->callbackSuppressed = 1;
}

bool C_DialogSet::OpenSaveConfirm(int32_t slot) {
  if (!host || AnyKindOpen() || IsShown()) return false;
  clickedButton = -1;
  SetKind(0, 1);
  std::string name;
  if (!host->ReadSaveSlotValue(slot, "@saveName", name)) name.clear();
  BuildConfirmation(kSaveTextAreaLine, SaveMessage(slot, name));
  Show(kConfirmFadeMs);
  // Setting the window up again cleared the exit flag only; the kind is set once more.
  SetKind(0, 1);
  return true;
}

void C_DialogSet::OpenExitConfirm() {
  if (!host || AnyKindOpen() || IsShown()) return;
  clickedButton = -1;
  SetKind(1, 0);
  BuildConfirmation(kExitTextAreaLine, kExitQuestion);
  Show(kConfirmFadeMs);
  SetKind(1, 0);
}
