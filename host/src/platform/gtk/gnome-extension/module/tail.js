
export default class PetaluneExtension extends Extension {
  enable() {
    this._overlay = new PetaluneOverlay();
    this._overlay.enable();
  }

  disable() {
    this._overlay.disable();
    this._overlay = null;
  }
}
