// The run-time layout of a custom report in the caller's report (the current report target):
// URINIT makes the group-break bands, URINITCONTROL the controls of one column, copied from the
// caller's model control of the field, and URPOST places the columns from left to right within
// the page width, turning the page to landscape when they do not fit.
#include <string>

#include "platform/core/Text.h"
#include "platform/kits/report/ReportObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "reportwiz/Boundary.h"
#include "reportwiz/Dorvik.h"
#include "reportwiz/ReportControls.h"

namespace {

using namespace rtlayout;
using rt::report::Kind;
using rt::report::Prop;
using rt::report::ReportObject;

constexpr int Gap = 125;              // between columns
constexpr int LandscapeGain = 2500;   // the page's height that becomes width when it turns

// GSUPPRESS alone is enough, so suppressed detail rows get a first break even when no level has an
// option set.
bool Any(const BRKGRP& b) {
  for (int i = 0; i < 2; ++i)
    if (b.GHEAD[i] || b.GFOOT[i] || b.GPAGE[i] || b.GTOTAL[i]) return true;
  return b.GSUPPRESS != 0;
}

bool AnyLevelTwo(const BRKGRP& b) { return b.GHEAD[1] || b.GFOOT[1] || b.GTOTAL[1] || b.GPAGE[1]; }

// Copies what a column's controls take from its model.
struct Model {
  // Stays false for control number 0 or a control the report lacks; Heading and Identifier then
  // use a width of 1500 and trimming.
  bool exists = false;
  Kind kind = Kind::String;
  int width = 0, height = 0;
  std::string text, picture, justify = "L", fontName;
  int fontSize = 0, fontStyle = 0;
  bool trim = true;

  Model(const ReportObject& r, rt::Control c) {
    if (c == 0 || !r.Exists(c)) return;
    exists = true;
    kind = r.KindOf(c);
    width = r.Int(c, Prop::Width);
    height = r.Int(c, Prop::Height);
    text = r.Get(c, Prop::Text).ToText();
    picture = r.Get(c, Prop::Picture).ToText();
    justify = r.Get(c, Prop::Justify).ToText();
    fontName = r.Get(c, Prop::FontName).ToText();
    fontSize = r.Int(c, Prop::FontSize);
    fontStyle = r.Int(c, Prop::FontStyle);
    trim = r.Int(c, Prop::Trim) != 0;
  }
};

void Look(ReportObject& r, rt::Control c, const Model& m, bool withFont) {
  r.Set(c, Prop::Width, m.width);
  r.Set(c, Prop::Justify, m.justify);
  r.Set(c, Prop::Trim, m.trim ? 1 : 0);
  if (withFont) {
    r.Set(c, Prop::Height, m.height);
    r.Set(c, Prop::FontName, m.fontName);
    r.Set(c, Prop::FontSize, m.fontSize);
    r.Set(c, Prop::FontStyle, m.fontStyle);
  }
}

// A text control in the band of the column headings, at its foot.
void Heading(ReportObject& r, rt::Control number, rt::Control band, const std::string& text, const Model& m,
             bool justified) {
  if (r.Create(Kind::String, band, number) == 0) return;
  r.Set(number, Prop::Text, text);
  // The top of the text lies 250 above the foot of the band: in a band 1000 high it is at 750.
  r.Set(number, Prop::Ypos, r.Int(band, Prop::Height) - 250);
  r.Set(number, Prop::Width, m.exists ? m.width : 1500);
  r.Set(number, Prop::Trim, !m.exists || m.trim ? 1 : 0);
  if (justified && m.exists) r.Set(number, Prop::Justify, m.justify);
  r.Set(number, Prop::Hide, 0);
}

// A group identifier: the break field's value at the left of its band.
void Identifier(ReportObject& r, rt::Control number, rt::Control band, const rt::Use& var, const Model& m,
                bool underline, bool low) {
  if (r.Create(Kind::Field, band, number) == 0) return;
  r.Bind(number, var);
  r.Set(number, Prop::Xpos, 10);
  // A header identifier is set low when its level has neither footer nor totals; the footer ones
  // sit at the top of their band.
  r.Set(number, Prop::Ypos, low ? 150 : 5);
  r.Set(number, Prop::Picture, m.exists ? m.picture : std::string("@S100"));
  r.Set(number, Prop::Trim, !m.exists || m.trim ? 1 : 0);
  r.Set(number, Prop::Width, m.exists ? m.width : 1500);
  if (underline) r.Set(number, Prop::FontStyle, static_cast<int>(rt::FontNormal) | rt::report::FontUnderline);
  r.Set(number, Prop::Hide, 0);
}

// Shows a break field in the bands of its own level. The first level's field also goes into a
// second-level header or footer when its own level lacks that band, so the second level's rows
// still tell which first group they belong to. Footer identifiers get a column heading only when
// the detail rows are suppressed, because the footers then serve as the rows of the report.
void Identifiers(ReportObject& r, int level, const rt::Use& var, const Model& m, const std::string& desc,
                 rt::Control headingBand, const BRKGRP& b) {
  const bool suppress = b.GSUPPRESS != 0;
  if (level == 1) {
    if (b.GHEAD[0]) Identifier(r, FirstHeadId, FirstHeader, var, m, true, !b.GFOOT[0] && !b.GTOTAL[0]);
    if (b.GFOOT[0]) {
      Identifier(r, FirstFootId, FirstFooter, var, m, false, false);
      if (suppress) Heading(r, FirstFootIdHeading, headingBand, desc, m, false);
    }
    if (b.GHEAD[1] && !b.GHEAD[0])
      Identifier(r, FirstIdInSecondHead, SecondHeader, var, m, true, !b.GFOOT[1] && !b.GTOTAL[1]);
    if (b.GFOOT[1] && !b.GFOOT[0]) {
      Identifier(r, FirstIdInSecondFoot, SecondFooter, var, m, false, false);
      if (suppress) {
        Heading(r, FirstIdInSecondFootHeading, headingBand, desc, m, false);
        // The first header already shows this value. The control is hidden rather than left out,
        // as URPOST still measures it to place the second identifier.
        if (b.GHEAD[0]) r.Set(FirstIdInSecondFoot, Prop::Hide, 1);
      }
    }
  } else {
    if (b.GHEAD[1]) Identifier(r, SecondHeadId, SecondHeader, var, m, true, !b.GFOOT[1] && !b.GTOTAL[1]);
    if (b.GFOOT[1]) {
      Identifier(r, SecondFootId, SecondFooter, var, m, false, false);
      if (suppress) Heading(r, SecondFootIdHeading, headingBand, desc, m, false);
    }
  }
}

// A total of a column, and the rule above it.
void Total(ReportObject& r, rt::Control number, rt::Control band, const rt::Use& var, const Model& m, int total,
           rt::Control resetBreak, bool rule) {
  if (r.Create(Kind::Field, band, number) == 0) return;
  r.Bind(number, var);
  r.Set(number, Prop::Ypos, 5);
  // Of the two codes that ask for a total, -3 averages and -2 adds up.
  r.Set(number, Prop::Total, total == -3 ? rt::report::TotalAverage : rt::report::TotalSum);
  // The total counts each detail row and starts again at resetBreak; the grand total passes 0 and
  // so has no break to restart it.
  r.Set(number, Prop::Tally, DetailBand);
  r.Set(number, Prop::Reset, resetBreak);
  r.Set(number, Prop::Picture, m.picture);
  Look(r, number, m, true);
  r.Set(number, Prop::Hide, 0);
  if (!rule) return;
  // URPOST finds the rule by the same sum: total 4003 has rule 40030.
  const rt::Control line = number * RuleFactor;
  if (r.Create(Kind::Line, band, line) == 0) return;
  r.Set(line, Prop::Width, m.width);
  r.Set(line, Prop::Height, 0);
  r.Set(line, Prop::Ypos, 1);
  r.Set(line, Prop::Hide, 0);
}

// Turns the page by moving LandscapeGain from its height to its width: 8000 by 10500 becomes 10500
// by 8000. The footer band moves up by the same amount to stay on the shorter page.
void TurnLandscape(ReportObject& r, rt::Control headerBand, rt::Control footerBand) {
  r.Set(0, Prop::Landscape, 1);
  r.Set(0, Prop::Width, r.Int(0, Prop::Width) + LandscapeGain);
  r.Set(0, Prop::Height, r.Int(0, Prop::Height) - LandscapeGain);
  r.Set(headerBand, Prop::Width, r.Int(headerBand, Prop::Width) + LandscapeGain);
  r.Set(footerBand, Prop::Ypos, r.Int(footerBand, Prop::Ypos) - LandscapeGain);
  r.Set(footerBand, Prop::Width, r.Int(footerBand, Prop::Width) + LandscapeGain);
  r.Set(DetailBand, Prop::Width, r.Int(headerBand, Prop::Width) + LandscapeGain);
}

void Place(ReportObject& r, rt::Control c, int x, bool hidden) {
  // Skipping absent controls lets URPOST name each possible total and rule without knowing which
  // were made.
  if (!r.Exists(c)) return;
  if (hidden) r.Set(c, Prop::Hide, 1);
  else r.Set(c, Prop::Xpos, x);
}

}  // namespace

// Must run before URINITCONTROL and URPOST, which put controls into these bands and measure them.
// The bands nest: the second break lies inside the first, and the detail band inside the innermost
// break made.
extern "C" void URINIT(BRKGRP& b) {
  AtBoundary([&] {
    ReportObject* r = rt::report::Target();
    if (!r) return;
    rt::Control detailParent = 0;
    if (Any(b)) {
      // The first break is made even when only second-level options are set, because the second
      // break needs it as its parent.
      r->Create(Kind::Break, 0, FirstBreak);
      r->Set(FirstBreak, Prop::Hide, 0);
      detailParent = FirstBreak;
      if (b.GHEAD[0]) r->Create(Kind::Header, FirstBreak, FirstHeader);
      // A total or a page break needs the footer too: totals print in it, and PageAfter is set on
      // it.
      if (b.GFOOT[0] || b.GTOTAL[0] || b.GPAGE[0]) {
        r->Create(Kind::Footer, FirstBreak, FirstFooter);
        r->Set(FirstFooter, Prop::PageAfter, b.GPAGE[0] ? 1 : 0);
      }
      if (AnyLevelTwo(b)) {
        r->Create(Kind::Break, FirstBreak, SecondBreak);
        detailParent = SecondBreak;
        if (b.GHEAD[1]) r->Create(Kind::Header, SecondBreak, SecondHeader);
        if (b.GFOOT[1] || b.GTOTAL[1] || b.GPAGE[1]) {
          r->Create(Kind::Footer, SecondBreak, SecondFooter);
          r->Set(SecondFooter, Prop::PageAfter, b.GPAGE[1] ? 1 : 0);
        }
      }
    }
    // Made even when the rows are suppressed, since the totals tally on this band.
    r->Create(Kind::Detail, detailParent, DetailBand);
  });
}

// Called for one column at a time, after URINIT. On entry the row's FLDEQUATE holds the model
// control's number; on return it holds what URPOST must place: the new detail control, the model's
// own number when rows are suppressed, or 0 for nothing.
extern "C" void URINITCONTROL(TQRPTFIELD& columns, const rt::Use& fieldVar, const char* fieldName,
                              std::int32_t& totalsBand, std::int32_t headingBand, BRKGRP& b, std::int32_t& count) {
  AtBoundary([&] {
    ReportObject* r = rt::report::Target();
    if (!r || !fieldName) return;
    int row = 0;
    // The search stops at the first row with this name and leaves it in the columns buffer, which
    // the code below reads and writes back.
    for (int i = 1; i <= columns.Records() && row == 0; ++i)
      if (columns.Get(i) && columns->NAME.View() == std::string_view(fieldName)) row = i;
    if (row == 0) return;
    const bool suppress = b.GSUPPRESS != 0;
    // 1 and 2 mark the break field of that level, -2 a sum and -3 an average; the other values ask
    // for neither.
    const int total = columns->TOTAL;
    // Without detail rows a plain column has nothing to print, and the 0 makes URPOST pass over
    // it.
    if (suppress && (total == -1 || total == 0)) {
      columns->FLDEQUATE = 0;
      columns.Put();
      return;
    }
    const rt::Control model = columns->FLDEQUATE;
    // With count at 3 the detail control is 1003, its heading 3003, and its totals 4003, 5003 and
    // 6003. Count goes up at the end, so the caller must keep it between calls or numbers would
    // repeat.
    const rt::Control n = suppress ? model : count + DetailBase;
    const Model m(*r, model);
    const std::string desc(rt::Clip(columns->DESC.View()));
    if (total == 1 || total == 2) {
      // The break follows this field, so a change in its value ends the group.
      r->Bind(total == 1 ? FirstBreak : SecondBreak, fieldVar);
      Identifiers(*r, total, fieldVar, m, desc, headingBand, b);
    }
    // A break field without a model still gets its identifiers above, but no column of its own,
    // and count does not move.
    if (model == 0) return;
    if (!suppress && r->Create(m.kind, DetailBand, n) != 0) {
      r->Bind(n, fieldVar);
      r->Set(n, Prop::Ypos, 5);
      r->Set(n, Prop::Text, m.text);
      r->Set(n, Prop::Picture, m.picture);
      Look(*r, n, m, true);
      r->Set(n, Prop::Hide, 0);
    }
    const bool totalled = total == -2 || total == -3;
    // Suppressed break fields get no heading here; Identifiers has made one where their footer
    // shows them.
    if (!suppress || totalled) Heading(*r, n + HeadingOffset, headingBand, desc, m, true);
    if (totalled) {
      // With the rows suppressed, the first total gets a rule only when second-level totals or
      // footers stand above it.
      if (b.GTOTAL[0])
        Total(*r, n + FirstTotalOffset, FirstFooter, fieldVar, m, total, FirstBreak,
              !suppress || b.GTOTAL[1] || b.GFOOT[1]);
      if (b.GTOTAL[1]) Total(*r, n + SecondTotalOffset, SecondFooter, fieldVar, m, total, SecondBreak, !suppress);
      // The first totalled column makes the band; totalsBand, which the caller keeps between
      // calls, stops later columns from making it again.
      if (totalsBand == 0 && r->Create(Kind::Detail, 0, GrandTotalBand) != 0) totalsBand = GrandTotalBand;
      Total(*r, n + GrandTotalOffset, GrandTotalBand, fieldVar, m, total, 0, true);
    }
    if (!suppress) {
      columns->FLDEQUATE = n;
      columns.Put();
    }
    ++count;
  });
}

// Runs once the columns have been through URINITCONTROL, as it relies on the numbers left in
// FLDEQUATE and on the widths of the controls made there. x is the left edge of the next free
// place and moves right through both loops.
extern "C" void URPOST(TQRPTFIELD& columns, std::int32_t headerBand, std::int32_t footerBand, BRKGRP& b) {
  AtBoundary([&] {
    ReportObject* r = rt::report::Target();
    if (!r) return;
    const bool suppress = b.GSUPPRESS != 0;
    auto width = [r](rt::Control c) { return r->Int(c, Prop::Width); };
    auto xpos = [r](rt::Control c) { return r->Int(c, Prop::Xpos); };
    int x = 10;
    // Room for the group identifiers at the left of the page.
    if (b.GHEAD[0] || b.GFOOT[0] || b.GHEAD[1] || b.GFOOT[1]) {
      for (int i = 1; i <= columns.Records(); ++i) {
        columns.Get(i);
        // A first heading 1500 wide moves x from 10 to 1635, leaving one Gap after it.
        if (columns->TOTAL == 1 && b.GFOOT[0] && suppress) x += width(FirstFootIdHeading) + Gap;
        if (columns->TOTAL != 2) continue;
        if (b.GFOOT[1] && suppress) {
          if (b.GFOOT[0]) {
            r->Set(SecondFootId, Prop::Xpos, x + Gap + width(FirstFootIdHeading));
            r->Set(SecondFootIdHeading, Prop::Xpos, x + Gap + width(FirstFootIdHeading));
          } else {
            r->Set(SecondFootId, Prop::Xpos, x + Gap + xpos(FirstIdInSecondFoot) + width(FirstIdInSecondFoot));
            r->Set(SecondFootIdHeading, Prop::Xpos,
                   x + Gap + xpos(FirstIdInSecondFootHeading) + width(FirstIdInSecondFootHeading));
          }
          // The columns start to the right of the second identifier's heading.
          x = xpos(SecondFootIdHeading) + width(SecondFootIdHeading) + Gap;
        } else if (b.GFOOT[1] && !b.GFOOT[0]) {
          r->Set(SecondFootId, Prop::Xpos, xpos(FirstIdInSecondFoot) + x + width(FirstIdInSecondFoot) + Gap);
        }
        if (b.GHEAD[1] && !b.GHEAD[0])
          r->Set(SecondHeadId, Prop::Xpos, xpos(FirstIdInSecondHead) + x + width(FirstIdInSecondHead) + Gap);
      }
    }
    // The columns from left to right: a column that does not fit turns the page; on a page
    // already turned, it and every later one are left out.
    bool exceeded = false;
    // When the rows are not suppressed x is still 10 here, so the columns begin at the left edge.
    for (int i = 1; i <= columns.Records(); ++i) {
      columns.Get(i);
      const rt::Control n = columns->FLDEQUATE;
      if (n == 0) continue;
      const int total = columns->TOTAL;
      const int w = width(n);
      // The test repeats after the page turns. On a page 8000 wide, a column of 1500 at 7000 would
      // end at 8500, so the page turns to 10500 and the column fits. Once exceeded is set the loop
      // is not entered again, so the message appears once.
      while (!exceeded && x + w > r->Int(0, Prop::Width)) {
        if (r->Int(0, Prop::Landscape) == 0) {
          TurnLandscape(*r, headerBand, footerBand);
          continue;
        }
        exceeded = true;
        rt::Message("This report exceeds the maximum width settings for a landscape report. The report will continue "
                    "to be prepared excluding the columns starting past the edge of the report.||Please reduce the "
                    "width of this report by eliminating one or more columns.",
                    "Maximum Page Width Exceeded", rt::MessageIcon::Exclamation, rt::ButtonOk);
      }
      // With the rows suppressed n is the caller's own model control, which must stay where it is.
      if (!suppress) Place(*r, n, x, exceeded);
      Place(*r, n + HeadingOffset, x, exceeded);
      if (total == -2 || total == -3) {
        for (int offset : {FirstTotalOffset, SecondTotalOffset, GrandTotalOffset}) {
          Place(*r, n + offset, x, exceeded);
          Place(*r, (n + offset) * RuleFactor, x, exceeded);
        }
      }
      // A suppressed break field takes no room here, because the first loop has already counted
      // its identifier.
      if (!((total == 1 || total == 2) && suppress)) x += w + Gap;
    }
    // The group bands as wide as the detail band.
    for (rt::Control band : {FirstHeader, FirstFooter, SecondHeader, SecondFooter})
      if (r->Exists(band)) r->Set(band, Prop::Width, width(DetailBand));
    // The first footer keeps the height it was made with when rows are suppressed and the second
    // level has neither totals nor footer: its lines are then the report's rows and follow
    // closely.
    if (r->Exists(FirstFooter) && !(suppress && !b.GTOTAL[1] && !b.GFOOT[1])) r->Set(FirstFooter, Prop::Height, 350);
    if (r->Exists(SecondFooter) && !suppress) r->Set(SecondFooter, Prop::Height, 350);
  });
}
