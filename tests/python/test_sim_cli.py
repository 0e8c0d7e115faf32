# The simulated camera's command line: what it refuses, with status 64 and one line, what a
# fleet needs of the system to start, and how it stops.

import http.client
import os
import resource
import signal
import subprocess
import time

import pytest


@pytest.mark.parametrize("args, line", [
    (["--listen", "::1", "--cameras", "2"], "--cameras takes an IPv4 --listen address: ::1"),
    (["--listen", "127.0.0.300"], "--listen takes an IPv4 or IPv6 address: 127.0.0.300"),
    (["--listen", "255.255.255.250", "--cameras", "7"],
     "7 cameras from 255.255.255.250 run past 255.255.255.255"),
    (["--cameras", "4096", "--channels", "17", "--listen", "10.0.0.1"],
     "4096 cameras of 17 channels make 69632; 65536 channels in all at most"),
    (["--port", "65536"], "--port takes 1 to 65535: 65536"),
    (["--listen"], "--listen needs a value; see --help"),
    (["--port", "80"], "--listen ADDR is needed; see --help"),
    (["--listen", "127.0.0.1", "--tls-key", "/dev/null"], "cannot read /dev/null"),
    (["--listen", "127.0.0.1", "--fast"], "unknown argument --fast; see --help"),
])
def test_refused(args, line):
    run = subprocess.run([os.environ["ZELKO_SIM"], *args], capture_output=True, text=True,
                         timeout=10)
    assert (run.returncode, run.stdout, run.stderr) == (64, "", f"ptz-camera-sim: {line}\n")


def test_a_fleet_opens_the_files_it_needs():
    # A socket per camera: a shell's usual limit is below a large fleet, which raises its own.
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    sim = subprocess.Popen([os.environ["ZELKO_SIM"], "--listen", "127.0.0.1", "--port", "8081",
                            "--cameras", "100", "--quiet"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, preexec_fn=lambda: resource.setrlimit(
                               resource.RLIMIT_NOFILE, (64, hard)))
    line = sim.stdout.readline()
    sim.terminate()
    assert (line, sim.communicate(timeout=10)[1]) == (
        "ptz-camera-sim: listening on 127.0.0.1:8081 and the next 99 addresses\n", "")


@pytest.mark.skipif("ASAN_OPTIONS" in os.environ, reason="UBSan checks memory through a pipe")
def test_a_camera_out_of_open_files_says_so():
    run = subprocess.run([os.environ["ZELKO_SIM"], "--listen", "127.0.0.1", "--port", "8082"],
                         capture_output=True, text=True, timeout=10,
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5)))
    assert (run.returncode, run.stderr) == (1, "ptz-camera-sim: cannot listen on 127.0.0.1:8082: "
        "Too many open files\nptz-camera-sim: 1 camera needs a listening socket; this process may "
        "open 5 files (ulimit -Hn)\n")


def test_closed_standard_streams_leave_the_camera_answering():
    # Left closed, stdout was a socket of the camera's, and the first line written ended it.
    with subprocess.Popen([os.environ["ZELKO_SIM"], "--listen", "127.0.0.1", "--port", "8082"],
                          preexec_fn=lambda: (os.close(0), os.close(1))) as sim:
        try:
            time.sleep(0.5)
            camera = http.client.HTTPConnection("127.0.0.1", 8082, timeout=5)
            camera.request("GET", "/ISAPI/System/deviceInfo")
            assert (camera.getresponse().status, sim.poll()) == (401, None)
        finally:
            sim.kill()


def test_a_signal_stops_the_camera_as_soon_as_it_listens_even_one_its_starter_ignored():
    # A signal between the test of a flag and pause() was lost: 1 camera in 100 never stopped.
    # A camera that does not stop ends by SIGALRM after 5 s.
    for stop in [signal.SIGTERM, signal.SIGINT] * 100:
        sim = subprocess.Popen([os.environ["ZELKO_SIM"], "--listen", "127.0.0.1", "--port", "8083",
                                "--quiet"], stdout=subprocess.PIPE, preexec_fn=lambda: (
                                    signal.signal(signal.SIGINT, signal.SIG_IGN), signal.alarm(5)))
        sim.stdout.readline(), sim.send_signal(stop)
        assert (sim.communicate(), sim.returncode) == ((b"", None), 0)
