/*
 * Answers fixed questions about control kinds and property numbers by switches alone, with no
 * state, so any thread may call it. The two predicates sort kinds by different rules and overlap
 * only in part, so a new kind has to be considered in each. The name functions turn enum values
 * into text and still return something for a number outside the enum.
 */
#include "platform/ui/Controls.h"

namespace rt {

// An option is listed but its radios are not, because the bound field belongs to the option and a
// radio only supplies a value for it. Kinds not listed give false, so a new editable kind left out
// here is passed over silently.
bool TakesInput(ControlKind kind) {
  switch (kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::Spin:
    case ControlKind::DropList:
    case ControlKind::Combo: return true;
    default: return false;
  }
}

// Differs from TakesInput on purpose: buttons, radios and lists hold the focus without being
// edited, while an option is edited through its radios and never holds the focus itself.
bool CanHaveFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Spin:
    case ControlKind::DropList:
    case ControlKind::Combo:
    case ControlKind::List: return true;
    default: return false;
  }
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Prompt: return "prompt";
    case ControlKind::String: return "string";
    case ControlKind::Entry: return "entry";
    case ControlKind::Text: return "text";
    case ControlKind::Button: return "button";
    case ControlKind::Check: return "check";
    case ControlKind::Option: return "option";
    case ControlKind::Radio: return "radio";
    case ControlKind::Spin: return "spin";
    case ControlKind::DropList: return "droplist";
    case ControlKind::Combo: return "combo";
    case ControlKind::List: return "list";
    case ControlKind::Sheet: return "sheet";
    case ControlKind::Tab: return "tab";
    case ControlKind::Group: return "group";
    case ControlKind::Box: return "box";
    case ControlKind::Line: return "line";
    case ControlKind::Panel: return "panel";
    case ControlKind::Image: return "image";
    case ControlKind::Progress: return "progress";
    case ControlKind::Region: return "region";
    case ControlKind::Menu: return "menu";
    case ControlKind::Item: return "item";
    case ControlKind::Toolbar: return "toolbar";
    case ControlKind::Ellipse: return "ellipse";
  }
  // Reached only by a number outside the enum. With no default case above, compilers that check
  // enum switches can report a kind that was forgotten.
  return "?";
}

std::string PropName(Prop p) {
  switch (p) {
// The # operator makes the string from the enumerator's own spelling, so Prop::Xpos gives "Xpos"
// and renaming a property changes its text too.
#define RT_PROP(name) \
  case Prop::name: return #name;
    RT_PROP(Kind) RT_PROP(Parent) RT_PROP(Text) RT_PROP(Picture) RT_PROP(Tip) RT_PROP(Msg) RT_PROP(Icon)
    RT_PROP(Xpos) RT_PROP(Ypos) RT_PROP(Width) RT_PROP(Height) RT_PROP(Hide) RT_PROP(Disable) RT_PROP(Visible)
    RT_PROP(Enabled) RT_PROP(Default) RT_PROP(Flat) RT_PROP(Skip) RT_PROP(Required) RT_PROP(Immediate)
    RT_PROP(Password) RT_PROP(ReadOnly) RT_PROP(AutoDisplay) RT_PROP(Key) RT_PROP(Std) RT_PROP(FontName)
    RT_PROP(FontSize) RT_PROP(FontStyle) RT_PROP(FontColor) RT_PROP(Color) RT_PROP(Use) RT_PROP(UseValue)
    RT_PROP(Value) RT_PROP(FalseValue) RT_PROP(Choice) RT_PROP(Items) RT_PROP(Child) RT_PROP(SelStart)
    RT_PROP(SelEnd) RT_PROP(RangeLow) RT_PROP(RangeHigh) RT_PROP(Step) RT_PROP(Wizard) RT_PROP(LineWidth)
    RT_PROP(VScroll) RT_PROP(HScroll) RT_PROP(Image) RT_PROP(NaturalWidth) RT_PROP(NaturalHeight)
    RT_PROP(Heading) RT_PROP(Handle) RT_PROP(Thumb) RT_PROP(DragId) RT_PROP(DropId) RT_PROP(DropFrom)
    RT_PROP(DropRow) RT_PROP(Timer) RT_PROP(Iconize) RT_PROP(Maximize) RT_PROP(Pixels) RT_PROP(MinWidth)
    RT_PROP(MinHeight) RT_PROP(StatusText) RT_PROP(StatusZones) RT_PROP(Help) RT_PROP(ImmediateMoves)
    RT_PROP(Opened) RT_PROP(AcceptAll) RT_PROP(Active) RT_PROP(Thread) RT_PROP(FirstControl) RT_PROP(Focus)
    RT_PROP(MouseX) RT_PROP(MouseY)
#undef RT_PROP
  }
  // Numbers without an enumerator keep their value in the text: 99 lies in the gap before Timer
  // (100) and gives "Prop99".
  return "Prop" + std::to_string(static_cast<int>(p));
}

}  // namespace rt
