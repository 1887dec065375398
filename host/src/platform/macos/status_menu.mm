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

// Marks check entries, whose state set_checked may change.
constexpr NSInteger kCheckEntryTag = 1;

}  // namespace

StatusMenu::StatusMenu() : target_([[PetaluneMenuTarget alloc] init]) {
  target_.owner = this;
}

StatusMenu::~StatusMenu() {
  target_.owner = nullptr;
  if (status_item_ != nil) {
    [[NSStatusBar systemStatusBar] removeStatusItem:status_item_];
  }
}

Status StatusMenu::create_menu(std::span<const MenuEntry> entries) {
  if (menu_ != nil) {
    return Error{"the menu exists already"};
  }
  NSMenu* created = [[NSMenu alloc] initWithTitle:@""];
  // Enabled flags are ours: AppKit would otherwise enable every entry whose
  // target answers its action, headings included.
  [created setAutoenablesItems:NO];
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntryKind::separator) {
      [created addItem:[NSMenuItem separatorItem]];
      continue;
    }
    NSString* title = ns_string(entry.label);
    NSString* represented = ns_string(entry.id);
    if (title == nil || represented == nil) {
      return Error{std::string(kNotUtf8)};
    }
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:title
                                                  action:@selector(entryChosen:)
                                           keyEquivalent:@""];
    [item setTarget:target_];
    [item setRepresentedObject:represented];
    if (entry.kind == MenuEntryKind::check) {
      // Check entries are always enabled; the tag tells them from items.
      [item setTag:kCheckEntryTag];
      [item setEnabled:YES];
      [item setState:entry.checked ? NSControlStateValueOn : NSControlStateValueOff];
    } else {
      [item setEnabled:entry.enabled ? YES : NO];
    }
    [created addItem:item];
  }
  menu_ = created;
  return success();
}

NSMenuItem* StatusMenu::entry(std::string_view entry_id) const {
  NSString* wanted = ns_string(entry_id);
  if (menu_ == nil || wanted == nil) {
    return nil;
  }
  for (NSMenuItem* item in [menu_ itemArray]) {
    id represented = [item representedObject];
    if ([represented isKindOfClass:[NSString class]] &&
        [static_cast<NSString*>(represented) isEqualToString:wanted]) {
      return item;
    }
  }
  return nil;
}

Status StatusMenu::set_label(std::string_view entry_id, std::string_view label) {
  NSMenuItem* item = entry(entry_id);
  if (item == nil) {
    return Error{"no such entry with a label"};
  }
  NSString* title = ns_string(label);
  if (title == nil) {
    return Error{std::string(kNotUtf8)};
  }
  [item setTitle:title];
  return success();
}

Status StatusMenu::set_checked(std::string_view entry_id, bool checked) {
  NSMenuItem* item = entry(entry_id);
  if (item == nil || [item tag] != kCheckEntryTag) {
    return Error{"no such check entry"};
  }
  // Unlike GTK, a state change made here fires no action.
  [item setState:checked ? NSControlStateValueOn : NSControlStateValueOff];
  return success();
}

Status StatusMenu::create_status_item(const RgbaImage& icon, std::string_view tooltip) {
  if (menu_ == nil) {
    return Error{"no menu for the status item"};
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
  [item setMenu:menu_];
  status_item_ = item;
  return success();
}

void StatusMenu::entry_chosen(std::string_view entry_id) {
  if (handler_) {
    handler_(entry_id);
  }
}

}  // namespace petalune::macos
