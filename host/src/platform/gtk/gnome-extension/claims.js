// Claims that no window has been found for yet. Any client of the session
// bus may call Claim, so the shell keeps only a handful: one per caller (a
// new claim replaces its caller's last), a few callers at a time (the one
// that claimed longest ago goes first), and none of a caller that has left
// the bus. A caller becomes the owner of an overlay only once a window of
// its own with the claimed id is found and taken over.
const MAX_PENDING_CLAIMS = 8;

class PendingClaims {
  // watch(sender, gone) starts watching a caller's bus name and gives back
  // the function that stops it; gone() is called once the caller has left.
  constructor(watch, limit = MAX_PENDING_CLAIMS) {
    this._watch = watch;
    this._limit = limit;
    // sender -> { xid, pid, stop }, oldest first.
    this._claims = new Map();
  }

  add(sender, xid, pid) {
    this.remove(sender);
    while (this._claims.size >= this._limit) this.remove(this._claims.keys().next().value);
    const claim = { xid, pid, stop: () => {} };
    this._claims.set(sender, claim);
    claim.stop = this._watch(sender, () => this.remove(sender));
  }

  has(sender) {
    return this._claims.has(sender);
  }

  // Whether a claim names this window: its X id, made by its own process.
  matches(xid, pid) {
    return [...this._claims.values()].some((claim) => claim.xid === xid && claim.pid === pid);
  }

  // The sender of the claim that names this window, which is taken out; or
  // null.
  take(xid, pid) {
    for (const [sender, claim] of this._claims) {
      if (claim.xid === xid && claim.pid === pid) {
        this.remove(sender);
        return sender;
      }
    }
    return null;
  }

  remove(sender) {
    const claim = this._claims.get(sender);
    if (!claim) return;
    this._claims.delete(sender);
    claim.stop();
  }

  clear() {
    for (const sender of [...this._claims.keys()]) this.remove(sender);
  }

  get size() {
    return this._claims.size;
  }
}
