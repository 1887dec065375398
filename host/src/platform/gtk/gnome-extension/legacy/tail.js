
function init() {
  return new PetaluneOverlay();
}
