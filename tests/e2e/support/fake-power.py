#!/usr/bin/env python3
"""A stand-in for UPower and the power profiles service on a private bus, as
much of them as the overlay reads: UPower's OnBattery and the profiles
service's ActiveProfile, announced with PropertiesChanged as the services
announce them. Lines on standard input change them: "battery", "mains",
"profile NAME". Each change is answered with a line naming it; "ready" once
both names are owned.

    DBUS_SYSTEM_BUS_ADDRESS=... fake-power.py [--battery] [--profile NAME]
        [--profiles-name org.freedesktop.UPower.PowerProfiles | net.hadess.PowerProfiles]
"""
import argparse

from gi.repository import Gio, GLib

UPOWER = ('org.freedesktop.UPower', '/org/freedesktop/UPower')
PROFILES_PATHS = {
    'org.freedesktop.UPower.PowerProfiles': '/org/freedesktop/UPower/PowerProfiles',
    'net.hadess.PowerProfiles': '/net/hadess/PowerProfiles',
}

parser = argparse.ArgumentParser()
parser.add_argument('--battery', action='store_true')
parser.add_argument('--profile', default='balanced')
parser.add_argument('--without-upower', action='store_true')
parser.add_argument('--profiles-name', default='org.freedesktop.UPower.PowerProfiles', choices=PROFILES_PATHS)
options = parser.parse_args()
profiles = (options.profiles_name, PROFILES_PATHS[options.profiles_name])
services = ([] if options.without_upower else [UPOWER]) + [profiles]
values = {UPOWER[0]: {'OnBattery': GLib.Variant('b', options.battery)},
          profiles[0]: {'ActiveProfile': GLib.Variant('s', options.profile)}}


def interface_xml(name, properties):
    lines = ''.join(f'<property name="{key}" type="{value.get_type_string()}" access="read"/>'
                    for key, value in properties.items())
    return Gio.DBusNodeInfo.new_for_xml(f'<node><interface name="{name}">{lines}</interface></node>').interfaces[0]


loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
for name, path in services:
    bus.register_object(path, interface_xml(name, values[name]), None,
                        lambda connection, sender, path, interface, prop: values[interface][prop], None)


def change(service, key, value):
    name, path = service
    values[name][key] = value
    bus.emit_signal(None, path, 'org.freedesktop.DBus.Properties', 'PropertiesChanged',
                    GLib.Variant('(sa{sv}as)', (name, {key: value}, [])))
    bus.flush_sync(None)


def on_line(channel, condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if (words == ['battery'] or words == ['mains']) and UPOWER in services:
        change(UPOWER, 'OnBattery', GLib.Variant('b', words[0] == 'battery'))
    elif len(words) == 2 and words[0] == 'profile':
        change(profiles, 'ActiveProfile', GLib.Variant('s', words[1]))
    else:
        print(f'unknown command: {line.strip()}', flush=True)
        return True
    print(' '.join(words), flush=True)
    return True


owned = set()


def on_name(connection, name):
    owned.add(name)
    if len(owned) == len(services):
        print('ready', flush=True)


for name, _ in services:
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
loop.run()
