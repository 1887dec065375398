#!/usr/bin/env python3
# Talks to Petalune's GNOME Shell extension as any other client of the
# session bus may, for the GNOME session tests.
#
#   shell_caller.py STEP...   the steps in order, on one connection; one line
#                             per step: "ok <reply>" or "error <D-Bus error>"
#   shell_caller.py serve     holds the extension's bus name itself and answers
#                             as if it were the extension; prints "serving"
#                             once it has the name and "called <method>" for
#                             each call
#
# Steps: claim:<id>, claim-text:<text>, claim-two:<id>,<id>, pointer,
# pointer-with:<number>, unknown (a method the extension does not have),
# flood:<count> (that many claims of distinct ids at once; prints "flood
# answered <n> ok <n>"), leave-early (a claim, and gone before the answer).
import sys

from gi.repository import Gio, GLib

NAME = 'com.petalune.Shell'
PATH = '/com/petalune/Shell'
INTERFACE = 'com.petalune.Shell1'
TIMEOUT_MS = 25000
XML = '''<node><interface name="com.petalune.Shell1">
  <method name="Claim"><arg name="xid" type="u" direction="in"/></method>
  <method name="Pointer"><arg name="x" type="i" direction="out"/><arg name="y" type="i" direction="out"/></method>
</interface></node>'''


def call(bus, method, parameters):
    try:
        reply = bus.call_sync(NAME, PATH, INTERFACE, method, parameters, None,
                              Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return 'ok %s' % (reply.print_(False) if reply is not None else '()')
    except GLib.Error as error:
        return 'error %s' % (Gio.DBusError.get_remote_error(error) or error.message)


def flood(bus, count):
    loop = GLib.MainLoop()
    answers = {'all': 0, 'ok': 0}

    def answered(source, result):
        answers['all'] += 1
        try:
            source.call_finish(result)
            answers['ok'] += 1
        except GLib.Error:
            pass
        if answers['all'] == count:
            loop.quit()

    for xid in range(count):
        bus.call(NAME, PATH, INTERFACE, 'Claim', GLib.Variant('(u)', (0x7000000 + xid,)), None,
                 Gio.DBusCallFlags.NONE, TIMEOUT_MS, None, answered)
    GLib.timeout_add(TIMEOUT_MS + 5000, loop.quit)
    loop.run()
    return 'flood answered %d ok %d' % (answers['all'], answers['ok'])


def step(bus, text):
    kind, _, value = text.partition(':')
    if kind == 'claim':
        return call(bus, 'Claim', GLib.Variant('(u)', (int(value),)))
    if kind == 'claim-text':
        return call(bus, 'Claim', GLib.Variant('(s)', (value,)))
    if kind == 'claim-two':
        first, second = (int(part) for part in value.split(','))
        return call(bus, 'Claim', GLib.Variant('(uu)', (first, second)))
    if kind == 'pointer':
        return call(bus, 'Pointer', None)
    if kind == 'pointer-with':
        return call(bus, 'Pointer', GLib.Variant('(i)', (int(value),)))
    if kind == 'unknown':
        return call(bus, 'Quit', None)
    if kind == 'flood':
        return flood(bus, int(value))
    if kind == 'leave-early':
        bus.call(NAME, PATH, INTERFACE, 'Claim', GLib.Variant('(u)', (1,)), None,
                 Gio.DBusCallFlags.NONE, TIMEOUT_MS, None, None)
        bus.flush_sync(None)
        sys.stdout.flush()
        Gio.DBusConnection.close_sync(bus, None)
        return None
    raise SystemExit('unknown step %s' % text)


def serve(bus):
    node = Gio.DBusNodeInfo.new_for_xml(XML)

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        print('called %s' % method, flush=True)
        if method == 'Pointer':
            invocation.return_value(GLib.Variant('(ii)', (1, 1)))
        else:
            invocation.return_value(None)

    bus.register_object(PATH, node.interfaces[0], on_call, None, None)
    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print('serving', flush=True), None)
    GLib.MainLoop().run()


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if sys.argv[1:] == ['serve']:
        serve(bus)
        return
    for text in sys.argv[1:]:
        line = step(bus, text)
        if line is not None:
            print(line, flush=True)


main()
