// The program finds this helper by its bus name on the session bus and
// calls these methods. A new method goes here and in overlay.js; the
// program ignores what it does not call.
const BUS_NAME = 'com.petalune.Shell';
const OBJECT_PATH = '/com/petalune/Shell';
const INTERFACE = `
<node>
  <interface name="com.petalune.Shell1">
    <!-- The caller's own X window (by id) becomes the overlay; answered once
         the claim is recorded, whether or not the window is shown yet. -->
    <method name="Claim">
      <arg name="xid" type="u" direction="in"/>
    </method>
    <!-- Where the pointer is, in the pixels of the X screen the caller's
         overlay lives on (they differ from the shell's where XWayland
         scales natively). -->
    <method name="Pointer">
      <arg name="x" type="i" direction="out"/>
      <arg name="y" type="i" direction="out"/>
    </method>
  </interface>
</node>`;
const ERROR_PREFIX = 'com.petalune.Shell1.Error';
