#include "status_menu.hpp"

#include <cmath>

#include "ns_text.hpp"
#include "png_image.hpp"

// Receives every menu entry's action and passes the entry's id on. Entries
// hold their target weakly; the StatusMenu keeps it alive and clears the
// back pointer when it goes.
@interface PetaluneMenuTarget : NSObject
@property(nonatomic, assign) petalune::macos::StatusMenu* owner;
- (void)entryChosen:(NSMenuItem*)sender;
@end

@implementation PetaluneMenuTarget
- (void)entryChosen:(NSMenuItem*)sender {
  // Headings are disabled and never fire, whoever asks for the activation.
  if (self.owner == nullptr || [sender isEnabled] == NO) {
    return;
  }
  id represented = [sender representedObject];
  if ([represented isKindOfClass:[NSString class]]) {
    self.owner->entry_chosen(petalune::macos::utf8(static_cast<NSString*>(represented)));
  }
}
@end

namespace petalune::macos {
namespace {

constexpr std::string_view kNotUtf8 = "the text is not valid UTF-8";

// The status bar draws icons of 16 to 18 points in its 22-point height.
constexpr CGFloat kIconMargin = 4;

}  // namespace

StatusMenu::StatusMenu()
    : menus_([NSMutableArray array]),
      entries_([NSMutableArray array]),
      target_([[PetaluneMenuTarget alloc] init]) {
  target_.owner = this;
}

StatusMenu::~StatusMenu() {
  target_.owner = nullptr;
  if (status_item_ != nil) {
    [[NSStatusBar systemStatusBar] removeStatusItem:status_item_];
  }
}

Result<MenuId> StatusMenu::create_menu() {
  NSMenu* created = [[NSMenu alloc] initWithTitle:@""];
  // Enabled flags are ours: AppKit would otherwise enable every entry whose
  // target answers its action, headings included.
  [created setAutoenablesItems:NO];
  [menus_ addObject:created];
  return MenuId{static_cast<std::uint32_t>(menus_.count)};
}

Result<EntryId> StatusMenu::add_entry(NSMenuItem* item, Kind kind) {
  [entries_ addObject:item];
  kinds_.push_back(kind);
  return EntryId{static_cast<std::uint32_t>(entries_.count)};
}

Result<EntryId> StatusMenu::create_item(std::string_view entry_id, std::string_view label,
                                        bool enabled) {
  NSString* title = ns_string(label);
  NSString* represented = ns_string(entry_id);
  if (title == nil || represented == nil) {
    return Error{std::string(kNotUtf8)};
  }
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:title
                                                action:@selector(entryChosen:)
                                         keyEquivalent:@""];
  [item setTarget:target_];
  [item setRepresentedObject:represented];
  [item setEnabled:enabled ? YES : NO];
  return add_entry(item, Kind::item);
}

Result<EntryId> StatusMenu::create_check_item(std::string_view entry_id, std::string_view label,
                                              bool checked) {
  Result<EntryId> created = create_item(entry_id, label, true);
  if (!created) {
    return created;
  }
  kinds_.back() = Kind::check;
  [entries_.lastObject setState:checked ? NSControlStateValueOn : NSControlStateValueOff];
  return created;
}

Result<EntryId> StatusMenu::create_separator() {
  return add_entry([NSMenuItem separatorItem], Kind::separator);
}

NSMenuItem* StatusMenu::entry(EntryId handle) const {
  if (handle.value == 0 || handle.value > entries_.count) {
    return nil;
  }
  return entries_[handle.value - 1];
}

NSMenu* StatusMenu::menu(MenuId handle) const {
  if (handle.value == 0 || handle.value > menus_.count) {
    return nil;
  }
  return menus_[handle.value - 1];
}

Status StatusMenu::append(MenuId menu_id, EntryId entry_id) {
  NSMenu* target_menu = menu(menu_id);
  NSMenuItem* item = entry(entry_id);
  if (target_menu == nil || item == nil) {
    return Error{"no such menu or entry"};
  }
  // AppKit raises an exception for an item that is in a menu already.
  if ([item menu] != nil) {
    return Error{"the entry is already in a menu"};
  }
  [target_menu addItem:item];
  return success();
}

Status StatusMenu::set_label(EntryId entry_id, std::string_view label) {
  NSMenuItem* item = entry(entry_id);
  if (item == nil || kinds_[entry_id.value - 1] == Kind::separator) {
    return Error{"no such entry with a label"};
  }
  NSString* title = ns_string(label);
  if (title == nil) {
    return Error{std::string(kNotUtf8)};
  }
  [item setTitle:title];
  return success();
}

Status StatusMenu::set_checked(EntryId entry_id, bool checked) {
  NSMenuItem* item = entry(entry_id);
  if (item == nil || kinds_[entry_id.value - 1] != Kind::check) {
    return Error{"no such check entry"};
  }
  // Unlike GTK, a state change made here fires no action.
  [item setState:checked ? NSControlStateValueOn : NSControlStateValueOff];
  return success();
}

Status StatusMenu::create_status_item(MenuId menu_id, const RgbaImage& icon,
                                      std::string_view tooltip) {
  NSMenu* shown_menu = menu(menu_id);
  if (shown_menu == nil) {
    return Error{"no such menu"};
  }
  if (status_item_ != nil) {
    return Error{"the status item exists already"};
  }
  NSString* tip = ns_string(tooltip);
  if (tip == nil) {
    return Error{std::string(kNotUtf8)};
  }
  NSStatusBar* bar = [NSStatusBar systemStatusBar];
  const CGFloat height = [bar thickness] - kIconMargin;
  const CGFloat width = icon.height > 0 ? std::round(height * icon.width / icon.height) : height;
  NSImage* image = ns_image(icon, NSMakeSize(width, height));
  if (image == nil) {
    return Error{"the status icon's pixels do not match its size"};
  }
  // Shown in its own colours, not recoloured as a template image.
  [image setTemplate:NO];

  NSStatusItem* item = [bar statusItemWithLength:NSVariableStatusItemLength];
  NSStatusBarButton* button = item.button;
  if (button == nil) {
    [bar removeStatusItem:item];
    return Error{"the status item has no button to show the icon"};
  }
  [button setImage:image];
  [button setToolTip:tip];
  [item setMenu:shown_menu];
  status_item_ = item;
  return success();
}

void StatusMenu::entry_chosen(std::string_view entry_id) {
  if (handler_) {
    handler_(entry_id);
  }
}

}  // namespace petalune::macos
