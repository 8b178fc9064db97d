# The origin of the web mail service is fixed at build time. It must be an
# https origin: a host, no port, no path, no trailing slash.
set(VELTO_SERVICE_ORIGIN "https://mail.velto.app" CACHE STRING "https origin of the web mail service")
if(NOT VELTO_SERVICE_ORIGIN MATCHES "^https://[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$")
  message(FATAL_ERROR
    "VELTO_SERVICE_ORIGIN='${VELTO_SERVICE_ORIGIN}' is not an https origin with a host, "
    "no port and no path (for example https://mail.velto.app)")
endif()
