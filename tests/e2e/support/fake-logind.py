#!/usr/bin/env python3
"""A stand-in for systemd-logind on a private bus, as much of it as the
overlay asks: Manager.GetSession("auto") and one session whose LockedHint
follows the lines "lock" and "unlock" on standard input, announced with
PropertiesChanged as logind announces it. Prints "ready" once it owns its name.

    DBUS_SYSTEM_BUS_ADDRESS=... fake-logind.py [--locked]
"""
import sys

from gi.repository import Gio, GLib

NAME = 'org.freedesktop.login1'
SESSION = '/org/freedesktop/login1/session/_31'
XML = """
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSession">
      <arg type="s" name="session_id" direction="in"/>
      <arg type="o" name="object_path" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <property name="LockedHint" type="b" access="read"/>
  </interface>
</node>"""

locked = '--locked' in sys.argv
node = Gio.DBusNodeInfo.new_for_xml(XML)
loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)


def manager_call(connection, sender, path, interface, method, parameters, invocation):
    if method == 'GetSession' and parameters.unpack()[0] == 'auto':
        invocation.return_value(GLib.Variant('(o)', (SESSION,)))
    else:
        invocation.return_dbus_error('org.freedesktop.login1.NoSuchSession', 'no such session')


def session_property(connection, sender, path, interface, name):
    return GLib.Variant('b', locked)


bus.register_object('/org/freedesktop/login1', node.interfaces[0], manager_call, None, None)
bus.register_object(SESSION, node.interfaces[1], None, session_property, None)


def on_line(channel, condition):
    global locked
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    locked = line.strip() == 'lock'
    bus.emit_signal(None, SESSION, 'org.freedesktop.DBus.Properties', 'PropertiesChanged',
                    GLib.Variant('(sa{sv}as)', ('org.freedesktop.login1.Session',
                                                {'LockedHint': GLib.Variant('b', locked)}, [])))
    bus.flush_sync(None)
    print('locked' if locked else 'unlocked', flush=True)
    return True


def on_name(connection, name):
    print('ready', flush=True)


Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
loop.run()
