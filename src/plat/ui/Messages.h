/*
 * Defines the Win32 message numbers, style bits, notification codes and message structures that
 * the window layer works with, using their Win32 values. Some groups reuse the same numbers, so a
 * value only means something together with its message, style word or control class. The
 * structures hold the data that messages such as WM_NOTIFY, WM_DRAWITEM and WM_GETDLGCODE carry,
 * with UTF-8 text and DC pointers in place of device-context handles.
 */
#pragma once

#include "plat/ui/Types.h"

// Window messages, styles and notification codes with their Win32 numbers.
namespace plat {

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
// lParam points at a DRAWITEMSTRUCT. An owner-drawn ListView sends one per row to its parent, with
// CtlType set to ODT_LISTVIEW.
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
// lParam points at an NMHDR, or at a structure that starts with one (NMCUSTOMDRAW, NMLISTVIEW). A
// receiver therefore reads hdr.code first and only then casts to the larger type.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
// The low word of wParam is an SB_ code. For SB_THUMBTRACK and SB_THUMBPOSITION the high word
// carries the position.
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_HOTKEY = 0x0312;
// Control-specific messages start here, so one number means different things per class: WM_USER +
// 1 is both TBM_GETRANGEMIN and DM_SETDEFID, and WM_USER itself is both TBM_GETPOS and
// DM_GETDEFID.
constexpr UINT WM_USER = 0x0400;
// Start of the range for messages a program defines for its own windows, below the registered
// range that starts at 0xC000.
constexpr UINT WM_APP = 0x8000;
// The desktop's notification area came (wParam 1) or went (0); where Windows registers a
// message for the taskbar's return, ours has a fixed number in the registered range.
constexpr UINT WM_TRAYHOSTCHANGED = 0xC000;

// A notification that a parent's default processing hands back to the child that sent it.
constexpr UINT OCM_BASE = 0x2000;
// Each OCM_ value is its WM_ number plus OCM_BASE; for example 0x2000 + 0x0111 gives 0x2111. This
// lets a child tell a reflected notification apart from a message sent to it directly.
constexpr UINT OCM_COMMAND = OCM_BASE + WM_COMMAND;
constexpr UINT OCM_DRAWITEM = OCM_BASE + WM_DRAWITEM;
constexpr UINT OCM_MEASUREITEM = OCM_BASE + WM_MEASUREITEM;
constexpr UINT OCM_NOTIFY = OCM_BASE + WM_NOTIFY;
constexpr UINT OCM_HSCROLL = OCM_BASE + WM_HSCROLL;
constexpr UINT OCM_VSCROLL = OCM_BASE + WM_VSCROLL;
constexpr UINT OCM_CTLCOLOREDIT = OCM_BASE + WM_CTLCOLOREDIT;
constexpr UINT OCM_CTLCOLORBTN = OCM_BASE + WM_CTLCOLORBTN;
constexpr UINT OCM_CTLCOLORSTATIC = OCM_BASE + WM_CTLCOLORSTATIC;

// Window styles.
constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
// Style bits are OR-ed into one 32-bit word. WS_OVERLAPPED has no bits at all, so it cannot be
// tested with a mask; it is simply the absence of WS_POPUP and WS_CHILD.
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
// This is two bits, 0x00800000 | 0x00400000 = 0x00C00000. Test for a caption with (style &
// WS_CAPTION) == WS_CAPTION, because a plain nonzero test is also true for WS_BORDER alone.
constexpr std::uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Same bit as WS_MAXIMIZEBOX (0x00010000): on a child window it means a tab stop, and on a
// top-level window a maximize box.
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
// Worked out: 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000.
constexpr std::uint32_t WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles live in a separate word (GWL_EXSTYLE, CREATESTRUCT::exStyle), so their bits may
// repeat style numbers: WS_EX_CONTROLPARENT and WS_MAXIMIZEBOX are both 0x00010000.
constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr std::uint32_t WS_EX_TRANSPARENT = 0x00000020;
constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100;
constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;
// Tab and the dialog keys reach the controls inside this child window too.
constexpr std::uint32_t WS_EX_CONTROLPARENT = 0x00010000;
constexpr std::uint32_t WS_EX_LAYERED = 0x00080000;
constexpr std::uint32_t WS_EX_NOACTIVATE = 0x08000000;

// Dialog styles share the low bits of the style word with the control styles, so they are only
// meaningful on a dialog.
constexpr std::uint32_t DS_SETFONT = 0x40;
constexpr std::uint32_t DS_MODALFRAME = 0x80;
constexpr std::uint32_t DS_CONTROL = 0x400;

// GetWindowLong indexes, also the wParam of WM_STYLECHANGING / WM_STYLECHANGED.
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_STYLE = -16;

// Class styles.
constexpr std::uint32_t CS_VREDRAW = 0x0001;
constexpr std::uint32_t CS_HREDRAW = 0x0002;
constexpr std::uint32_t CS_DBLCLKS = 0x0008;

// Button styles, messages and notifications.
constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr std::uint32_t BS_CHECKBOX = 0x2;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr std::uint32_t BS_RADIOBUTTON = 0x4;
constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr std::uint32_t BS_OWNERDRAW = 0xB;
// Button kinds are values in the low four bits, not flags. BS_AUTOCHECKBOX (0x3) contains the bits
// of both BS_DEFPUSHBUTTON and BS_CHECKBOX, so compare (style & BS_TYPEMASK) with a kind instead
// of AND-ing.
constexpr std::uint32_t BS_TYPEMASK = 0xF;
constexpr std::uint32_t BS_LEFT = 0x100;
constexpr std::uint32_t BS_RIGHT = 0x200;
// This is BS_LEFT | BS_RIGHT, so a plain AND with either BS_LEFT or BS_RIGHT is also true for a
// centered button; compare the whole two-bit field instead.
constexpr std::uint32_t BS_CENTER = 0x300;
constexpr std::uint32_t BS_MULTILINE = 0x2000;
// Also a two-bit field, made of 0x400 and 0x800; only both bits together mean vertical centering.
constexpr std::uint32_t BS_VCENTER = 0xC00;
constexpr std::uint32_t BS_NOTIFY = 0x4000;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
// Button notifications arrive in the high word of WM_COMMAND's wParam, with the control id in the
// low word.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
// BST_UNCHECKED and BST_CHECKED are the check value in the low bits. BST_PUSHED and BST_FOCUS are
// flags OR-ed on top of it in BM_GETSTATE's answer.
constexpr UINT BST_PUSHED = 4;
constexpr UINT BST_FOCUS = 8;

// Static styles and notifications.
constexpr std::uint32_t SS_LEFT = 0x0;
constexpr std::uint32_t SS_CENTER = 0x1;
constexpr std::uint32_t SS_RIGHT = 0x2;
constexpr std::uint32_t SS_ICON = 0x3;
// Static kinds are values in the low five bits, so SS_ICON (0x3) contains the bits of SS_CENTER
// and SS_RIGHT; test with (style & SS_TYPEMASK) == SS_ICON.
constexpr std::uint32_t SS_TYPEMASK = 0x1F;
constexpr std::uint32_t SS_NOTIFY = 0x100;
constexpr std::uint32_t SS_CENTERIMAGE = 0x200;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STN_CLICKED = 0;

// Edit styles, messages and notifications.
constexpr std::uint32_t ES_LEFT = 0x0;
constexpr std::uint32_t ES_MULTILINE = 0x4;
constexpr std::uint32_t ES_PASSWORD = 0x20;
constexpr std::uint32_t ES_AUTOVSCROLL = 0x40;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
constexpr std::uint32_t ES_READONLY = 0x800;
constexpr std::uint32_t ES_WANTRETURN = 0x1000;
// The answer packs the selection start in the low word and the end in the high word.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;

// Trackbar styles, messages and scroll codes.
constexpr std::uint32_t TBS_AUTOTICKS = 0x1;
constexpr std::uint32_t TBS_VERT = 0x2;
constexpr std::uint32_t TBS_TOP = 0x4;
constexpr std::uint32_t TBS_NOTICKS = 0x10;
// Trackbar messages are offsets from WM_USER; for example TBM_SETRANGE is 0x0400 + 6 = 0x0406.
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// lParam packs the minimum in its low word and the maximum in its high word, so each end must fit
// in 16 bits. TBM_SETRANGEMIN and TBM_SETRANGEMAX take a whole value instead.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;
// Each TB_ code equals the SB_ code of the same name, from TB_LINEUP = SB_LINEUP = 0 through
// TB_ENDTRACK = SB_ENDSCROLL = 8. Because of this, one scroll handler can read either kind from
// the low word of WM_HSCROLL or WM_VSCROLL.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;
// Trackbar part numbers, reported in NMCUSTOMDRAW::dwItemSpec to say which part is being drawn.
constexpr WPARAM TBCD_TICS = 1;
constexpr WPARAM TBCD_THUMB = 2;
constexpr WPARAM TBCD_CHANNEL = 3;

// Combo box styles, messages and notifications.
constexpr std::uint32_t CBS_DROPDOWN = 0x2;
// Combo kinds use the low two bits: CBS_DROPDOWNLIST (0x3) contains CBS_DROPDOWN (0x2). Test with
// (style & 0x3) == CBS_DROPDOWN rather than a plain AND.
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr std::uint32_t CBS_OWNERDRAWFIXED = 0x10;
constexpr std::uint32_t CBS_AUTOHSCROLL = 0x40;
constexpr std::uint32_t CBS_HASSTRINGS = 0x200;
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
// Returned as -1 where an index is expected, for example by CB_GETCURSEL when nothing is selected.
constexpr LRESULT CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;

// List view styles, messages and notifications.
constexpr std::uint32_t LVS_REPORT = 0x1;
constexpr std::uint32_t LVS_SINGLESEL = 0x4;
constexpr std::uint32_t LVS_OWNERDRAWFIXED = 0x400;
constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr std::uint32_t LVS_NOSORTHEADER = 0x8000;
// List view messages are offsets from 0x1000 and are not in numeric order here. For example,
// LVM_GETITEM is 0x1000 + 75 = 0x104B, while LVM_DELETEITEM is 0x1000 + 8 = 0x1008.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 75;
constexpr UINT LVM_SETITEM = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 77;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
// wParam is the item to search after (-1 starts before the first row), and lParam holds an LVNI_
// filter. With LVNI_SELECTED, repeated calls walk the selected rows, and -1 means there are no
// more.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 95;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 97;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 115;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 116;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
// Mask bits that say which LVITEM fields the message uses; fields outside the mask are ignored.
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
// Item state bits. They go in LVITEM::state, with stateMask choosing which bits LVM_SETITEMSTATE
// changes. NMLISTVIEW's uOldState and uNewState use the same bits.
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_SELECTED = 0x2;
// Selects which part of a row LVM_GETITEMRECT or LVM_GETSUBITEMRECT measures: the whole bounds or
// just the text label.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_LABEL = 2;
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

// Common notifications (WM_NOTIFY codes).
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
// lParam points at an NMLISTVIEW whose iItem, uOldState and uNewState describe the change.
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);

// Custom draw stages and answers.
constexpr std::uint32_t CDDS_PREPAINT = 0x1;
constexpr std::uint32_t CDDS_POSTPAINT = 0x2;
// Added to a stage for per-item calls: CDDS_ITEMPREPAINT is 0x10001, so this bit tells item stages
// apart from control-wide ones.
constexpr std::uint32_t CDDS_ITEM = 0x10000;
constexpr std::uint32_t CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr std::uint32_t CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
// Answers to NM_CUSTOMDRAW. The control-wide prepaint stage must answer CDRF_NOTIFYITEMDRAW (0x20)
// to be called again for each item. CDRF_SKIPDEFAULT (0x4) tells the control that the receiver has
// drawn the item itself.
constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;

// Owner draw.
constexpr UINT ODT_LISTVIEW = 102;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_COMBOBOX = 3;
// itemAction values in DRAWITEMSTRUCT say why the item is drawn, while itemState carries the ODS_
// bits describing it.
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
// Flags OR-ed into itemState, so a selected, focused row has 0x1 | 0x10 = 0x11.
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_FOCUS = 0x10;
// Keyboard cues are hidden: a focused item draws no focus mark (the mouse brought the focus).
constexpr UINT ODS_NOFOCUSRECT = 0x200;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// Scroll codes (LOWORD of WM_VSCROLL and WM_HSCROLL).
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

// WM_ACTIVATE states (LOWORD of wParam).
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
// Activated by a mouse click. Any state other than WA_INACTIVE means activation, so test !=
// WA_INACTIVE rather than == WA_ACTIVE.
constexpr UINT WA_CLICKACTIVE = 2;

// WM_GETDLGCODE answers: which keys a control keeps from the dialog.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Same value as DLGC_WANTALLKEYS; the MSG in WM_GETDLGCODE's lParam tells the control which key is
// asking.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
// Answers combine with OR; for example, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS = 0x80 |
// 0x8 | 0x1 = 0x89.
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialog messages: the default push button's id.
constexpr UINT DM_GETDEFID = WM_USER + 0;
// DM_GETDEFID's answer holds the id in the low word and DC_HASDEFID in the high word, so IDOK as
// the default gives 0x534B0001.
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WPARAM DC_HASDEFID = 0x534B;  // HIWORD of DM_GETDEFID's answer when there is one

// TrackMouseEvent flags; HOVER_DEFAULT asks for the system hover time.
constexpr std::uint32_t TME_HOVER = 0x1;
constexpr std::uint32_t TME_LEAVE = 0x2;
// OR-ed with TME_HOVER or TME_LEAVE to stop that kind of tracking instead of starting it.
constexpr std::uint32_t TME_CANCEL = 0x80000000;
constexpr unsigned HOVER_DEFAULT = 0xFFFFFFFF;

// Hit test results.
constexpr LRESULT HTTRANSPARENT = -1;
// WM_NCHITTEST answers. HTTRANSPARENT (-1) hands the mouse to the window underneath, and HTCAPTION
// (2) makes a press drag the window as its title bar would.
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// Mouse key state bits in wParam.
constexpr WPARAM MK_LBUTTON = 0x1;
// The bits combine: a left press with Ctrl held gives wParam 0x1 | 0x8 = 0x9.
constexpr WPARAM MK_RBUTTON = 0x2;
constexpr WPARAM MK_SHIFT = 0x4;
constexpr WPARAM MK_CONTROL = 0x8;

// WM_SETICON / WM_GETICON kinds.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
// These go in WM_SIZE's wParam; lParam packs the client width in the low word and the height in
// the high word.
constexpr WPARAM SIZE_MINIMIZED = 1;

// WM_SIZING edges (wParam).
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
// Each corner is the sum of its edges: TOPLEFT 4 = TOP 3 + LEFT 1, and BOTTOMRIGHT 8 = BOTTOM 6 +
// RIGHT 2.
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// WM_SYSCOMMAND commands.
constexpr WPARAM SC_MINIMIZE = 0xF020;
// The low four bits of WM_SYSCOMMAND's wParam are used by the system, so compare (wParam & 0xFFF0)
// with these commands.
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags and special z-order places.
constexpr UINT SWP_NOSIZE = 0x1;
constexpr UINT SWP_NOMOVE = 0x2;
constexpr UINT SWP_NOZORDER = 0x4;
constexpr UINT SWP_NOREDRAW = 0x8;
constexpr UINT SWP_NOACTIVATE = 0x10;
// Sends WM_NCCALCSIZE even when the size stays the same, which is needed after a style change so
// the frame follows the new style.
constexpr UINT SWP_FRAMECHANGED = 0x20;
constexpr UINT SWP_SHOWWINDOW = 0x40;
constexpr UINT SWP_HIDEWINDOW = 0x80;
// Values for insertAfter; they are ignored when the flags hold SWP_NOZORDER.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;

// Virtual keys that the translation produces.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message passing structures. Texts are UTF-8.

// A message as the queue holds it (the lParam of WM_GETDLGCODE).
struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// WM_STYLECHANGING may change styleNew; WM_STYLECHANGED reports what was set.
struct STYLESTRUCT {
    std::uint32_t styleOld = 0;
    // wParam of WM_STYLECHANGING and WM_STYLECHANGED, either GWL_STYLE or GWL_EXSTYLE, tells which
    // style word both fields describe.
    std::uint32_t styleNew = 0;
};

struct CREATESTRUCT {
    const char* text = nullptr;
    std::uint32_t style = 0;
    // Kept apart from style because WS_EX_ bits reuse WS_ bit numbers.
    std::uint32_t exStyle = 0;
    Rect rect;  // in the parent's client coordinates (screen for top-level windows)
    HWND parent = 0;
    int id = 0;
    void* param = nullptr;
};

struct WINDOWPOS {
    HWND hwnd = 0;
    // HWND_TOP, HWND_BOTTOM or the sibling to place the window after.
    HWND insertAfter = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    // SWP_ bits: with SWP_NOMOVE, x and y carry no change, and with SWP_NOSIZE, cx and cy carry
    // none.
    UINT flags = 0;
};

// Only declared, so the structures can hold DC pointers without this header pulling in the drawing
// code.
class DC;

struct DRAWITEMSTRUCT {
    // ODT_LISTVIEW, ODT_BUTTON or ODT_COMBOBOX; it tells the receiver which kind of control is
    // asking and how to read itemID.
    UINT CtlType = 0;
    UINT CtlID = 0;
    // Unsigned, so an index of -1 reads as 0xFFFFFFFF.
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = 0;
    DC* hDC = nullptr;
    Rect rcItem;
    std::uintptr_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    // Filled in by the parent that answers WM_MEASUREITEM; an owner-drawn ListView uses this one
    // height for every row.
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};

struct NMHDR {
    HWND hwndFrom = 0;
    // The sender's control id, widened to pointer size.
    std::uintptr_t idFrom = 0;
    // The NM_ or LVN_ code, which decides which larger structure this NMHDR begins.
    UINT code = 0;
};

struct NMCUSTOMDRAW {
    NMHDR hdr;
    // A CDDS_ stage; test the CDDS_ITEM bit to tell per-item calls from control-wide ones.
    std::uint32_t dwDrawStage = 0;
    DC* hdc = nullptr;
    Rect rc;
    // The item index, or a TBCD_ part number for a trackbar.
    std::uintptr_t dwItemSpec = 0;
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};

struct NMLISTVIEW {
    NMHDR hdr;
    // -1 when the notification is not about a single item.
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    // LVIF_ bits saying what changed; LVIF_STATE means uOldState and uNewState are filled in.
    UINT uChanged = 0;
    Point ptAction;
    LPARAM lParam = 0;
};

struct LVCOLUMN {
    UINT mask = 0;
    // One LVCFMT_ alignment, used only when mask has LVCF_FMT.
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    const char* pszText = nullptr;
    int iSubItem = 0;
};

// pszText points at a buffer of cchTextMax bytes for the "get" messages.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    // The row's data value, read or written only when mask has LVIF_PARAM.
    LPARAM lParam = 0;
};

}  // namespace plat
