# Sourced by the benchmarks after $work exists: a PulseAudio server of their own with one
# null sink "test" at 40 %, reached through PULSE_SERVER; its process id in $pulse.
mkdir -p "$work/pulse/run" "$work/pulse/home"
socket="$work/pulse/native"
XDG_RUNTIME_DIR="$work/pulse/run" HOME="$work/pulse/home" DBUS_SESSION_BUS_ADDRESS= DISPLAY= \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --load="module-null-sink sink_name=test" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" >/dev/null 2>&1 &
pulse=$!
export PULSE_SERVER="unix:$socket"
for i in $(seq 100); do pactl get-default-sink >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-sink-volume test 40%
