'''A GeoClue 2 service for the tests: one client, one location at 48.85, 2.35.
Parameters: {"refuse": true} makes Start fail with AccessDenied, as the service's agent does
when the user refuses.'''

import time

import dbus

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT = '/org/freedesktop/GeoClue2/Client/1'
CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION = '/org/freedesktop/GeoClue2/Location/1'


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {'InUse': False, 'AvailableAccuracyLevel': dbus.UInt32(8)})
    mock.AddMethods(MAIN_IFACE, [
        ('GetClient', '', 'o', 'ret = dbus.ObjectPath("%s")' % CLIENT),
        ('CreateClient', '', 'o', 'ret = dbus.ObjectPath("%s")' % CLIENT),
        ('DeleteClient', 'o', '', ''),
        ('AddAgent', 's', '', ''),
    ])
    if parameters.get('refuse', False):
        start = 'raise dbus.exceptions.DBusException("refused", name="org.freedesktop.DBus.Error.AccessDenied")'
    else:
        start = ('self.Set("%s", "Location", dbus.ObjectPath("%s"))\n'
                 'self.EmitSignal("%s", "LocationUpdated", "oo", [dbus.ObjectPath("/"), dbus.ObjectPath("%s")])'
                 % (CLIENT_IFACE, LOCATION, CLIENT_IFACE, LOCATION))
    mock.AddObject(CLIENT, CLIENT_IFACE, {
        'Location': dbus.ObjectPath('/'),
        'DistanceThreshold': dbus.UInt32(0),
        'TimeThreshold': dbus.UInt32(0),
        'DesktopId': '',
        'RequestedAccuracyLevel': dbus.UInt32(0),
        'Active': False,
    }, [
        ('Start', '', '', start),
        ('Stop', '', '', ''),
    ])
    mock.AddObject(LOCATION, 'org.freedesktop.GeoClue2.Location', {
        'Latitude': 48.85,
        'Longitude': 2.35,
        'Accuracy': 1000.0,
        'Altitude': -1.7976931348623157e308,
        'Speed': -1.0,
        'Heading': -1.0,
        'Description': '',
        'Timestamp': dbus.Struct((dbus.UInt64(int(time.time())), dbus.UInt64(0)), signature='tt'),
    }, [])
