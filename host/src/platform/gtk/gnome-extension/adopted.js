// One overlay window taken over: its actor is hidden from picking (no click,
// no pointer) and not painted, and a clone of it is shown instead, stacked
// just above the ordinary windows, so the top bar and its menus stay above
// the blossoms. The clone hides while the focused window is full screen on
// the overlay's monitor.
class Adopted {
  // owner: the bus name of the program that claimed the window.
  constructor(window, actor, owner) {
    this.window = window;
    this.actor = actor;
    this.owner = owner;
    Shell.util_set_hidden_from_pick(actor, true);
    // Not painted itself (its stack place is above the top bar); the clone
    // paints it at the clone's own opacity.
    this.actor.opacity = 0;
    this._opacityId = actor.connect('notify::opacity', () => {
      if (actor.opacity !== 0) actor.opacity = 0;
    });
    this.clone = new Clutter.Clone({ source: actor, reactive: false });
    this.clone.add_constraint(new Clutter.BindConstraint({
      source: actor, coordinate: Clutter.BindCoordinate.POSITION,
    }));
    Main.layoutManager.uiGroup.insert_child_above(this.clone, global.window_group);
  }

  syncVisibility() {
    const focus = global.display.focus_window;
    this.clone.visible = !(focus && focus !== this.window && focus.is_fullscreen() &&
      focus.get_monitor() === this.window.get_monitor());
  }

  // windowGone: the window and its actor are being destroyed anyway.
  // Otherwise (the extension is being disabled) the window stays unseen and
  // out of picking: nothing would keep it from catching clicks any more,
  // and the program takes it off the screen as soon as the extension's name
  // leaves the bus. An overlay mapped again is a new actor.
  release(windowGone) {
    this.clone.destroy();
    if (!windowGone) this.actor.disconnect(this._opacityId);
  }
}
